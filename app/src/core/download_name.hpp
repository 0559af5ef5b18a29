// The file name under which a download is saved: what the server suggests, made safe to use
// inside the downloads folder, and numbered when the name is taken.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zev {

// A plain file name from a server's suggestion: the last path component only, without control
// characters, invisible characters (bidirectional controls, zero-width characters), leading
// dots or trailing spaces and dots, with one plain space for every run of spaces of any kind
// and none right before the extension; "download" when nothing is left. Never
// "." or "..", never a path, at most 200 bytes, and valid UTF-8 stays valid UTF-8. A longer name
// is cut at the end of its stem and keeps its extension.
std::string safe_download_name(std::string_view suggested);

// The name with " (n)" before its extension ("rundown (2).csv"); the name itself for n = 0.
std::string numbered_name(std::string_view name, int n);

// The first of the name and its numbered forms (" (1)" up to " (9999)") that `taken` says is
// free; none when every one is taken.
std::optional<std::string> first_free_name(std::string_view name,
                                           const std::function<bool(const std::string&)>& taken);

}  // namespace zev
