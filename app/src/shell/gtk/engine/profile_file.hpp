// The app's own small text files in its data folder (zoom levels, window places): read only
// when they are small regular files, written whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace zev::shell::gtk {

class ProfileFile {
  public:
    // `$XDG_DATA_HOME/<app_id>/<name>`.
    ProfileFile(std::string_view app_id, std::string_view name);

    // What the file holds; empty when it is missing or is not a small regular file, which the
    // next write replaces.
    std::string read() const;
    void write(const std::string& text) const;

  private:
    std::string path_;
};

}  // namespace zev::shell::gtk
