// The menu's shortcuts, F10 and the browser's reload key reach the page first and act when it
// leaves them alone. A page that is stuck in a script never gives a key back, so for a stuck page
// these keys act without waiting for it; each acts once, also when the page gives it back late.
// The Edit items' keys are not among them: they edit that same page, which may keep a history
// of its own (an editor's Ctrl+Z); a busy page gets them when it is ready, as any typed key.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace zev::shell::gtk {

// `shortcuts` are the menu's; F5 reloads the view, F10 opens the menu bar.
void act_on_keys_of_busy_pages(GtkWindow* window, WebKitWebView* view, GListModel* shortcuts);

}  // namespace zev::shell::gtk
