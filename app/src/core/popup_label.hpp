// Which window a page's request for another window goes to: one window per address path.
#pragma once

#include <string>
#include <string_view>

namespace zev {

// The path of an address as the web engine serialises it: percent-encoded, without query and
// fragment; "/" for an address with a host and an empty path; the opaque part of an address
// without a host ("blank" for "about:blank").
std::string url_path(std::string_view url);

// "j" followed by the path with every character other than an ASCII letter or digit replaced
// by one "-", and "-" trimmed from both ends. Never empty, never a label of the main window.
std::string popup_label(std::string_view path);

}  // namespace zev
