// A short-lived box over the page after a zoom key: the zoom in per cent ("110 %") and a
// button that takes the page back to 100 %.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

// Shows (or refreshes) the box of the view's window with the view's zoom; `reset` runs when
// the button is pressed.
void show_zoom_indicator(WebKitWebView* view, void (*reset)(WebKitWebView* view));

}  // namespace zev::shell::gtk
