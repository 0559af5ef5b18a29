// Puts one of the window's own notice pages into a web view.
#pragma once

#include <webkit/webkit.h>

#include "core/notice_page.hpp"
#include "shell/shell.hpp"

namespace zev::shell::gtk {

// Shows `notice` in place of the page at its address: a reload goes back to that address, and
// the notice's origin is admitted to no command. A notice with a countdown sends the view back
// to the address when the count ends, unless another load has started in the view meanwhile.
void show_notice(WebKitWebView* view, const Configuration& configuration, const Notice& notice);

}  // namespace zev::shell::gtk
