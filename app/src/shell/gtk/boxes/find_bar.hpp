// A find bar over a window's page: a search field that finds as the operator types, the
// number of matches, Enter / Shift+Enter for the next and previous match, Esc to close.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

// Opens the bar of the view's window (made on first use) and puts the focus in its field.
void open_find_bar(WebKitWebView* view);

}  // namespace zev::shell::gtk
