// What a page's request for another window may load into a window that is already open.
#pragma once

#include <string>
#include <string_view>

namespace zev {

// The address a request stands for: the engine hands over "" for window.open() without one,
// which browsers open as an empty page.
std::string requested_address(std::string_view url);

// The empty page: a page asks for it to fill the window in itself (`w = window.open()`, then
// `w.location = ...`), so it always gets a window of its own.
bool is_blank_address(std::string_view address);

// Only web addresses (http:, https:) and the empty page may be loaded into a reused window: a
// javascript: address would run in the page shown there, and data:, blob:, file: or the app's
// own pages have no business in a server's window.
bool may_load_in_reused_window(std::string_view address);

}  // namespace zev
