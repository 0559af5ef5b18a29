// An empty window that the page of its opener fills in later (`w = window.open()`, then
// `w.location = ...`): it is named after the first web address it shows, and one whose first
// address turns out to be a download closes once the file is saved or has failed, as there is
// nothing to show in it.
#pragma once

#include <webkit/webkit.h>

#include <memory>

namespace zev::shell::gtk {

class GtkShellWindow;

// Watches the view of an empty window: the window takes the label of the first web address the
// view shows, or closes (from the main loop) when its navigation turned into a download, once
// that download has ended.
void watch_blank_window(WebKitWebView* view, std::weak_ptr<GtkShellWindow> window);

}  // namespace zev::shell::gtk
