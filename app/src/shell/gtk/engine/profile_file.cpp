#include "shell/gtk/engine/profile_file.hpp"

#include <glib.h>

#include "core/small_file.hpp"

namespace zev::shell::gtk {

namespace {

// A few hundred lines; anything larger is not a file of ours.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

}  // namespace

ProfileFile::ProfileFile(std::string_view app_id, std::string_view name) {
    g_autofree char* path = g_build_filename(g_get_user_data_dir(), std::string(app_id).c_str(),
                                             std::string(name).c_str(), nullptr);
    path_ = path;
}

std::string ProfileFile::read() const {
    return read_small_file(path_, kMaxFileBytes).value_or("");
}

void ProfileFile::write(const std::string& text) const {
    g_autofree char* folder = g_path_get_dirname(path_.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_file_set_contents(path_.c_str(), text.c_str(), static_cast<gssize>(text.size()),
                        nullptr);  // written whole or not at all
}

}  // namespace zev::shell::gtk
