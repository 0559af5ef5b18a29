// An empty window that the page of its opener fills in later (`w = window.open()`, then
// `w.location = ...`): it is named after the first web address it shows, and one whose first
// address turns out to be a download closes once the file is saved or has failed, as there is
// nothing to show in it.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string_view>

namespace zev::shell::gtk {

// `named` runs once, with the first web address that the view shows; `close` runs (from the
// main loop) once a download that the view started instead has ended. The view keeps both.
void watch_blank_window(WebKitWebView* view, std::function<void(std::string_view uri)> named,
                        std::function<void()> close);

}  // namespace zev::shell::gtk
