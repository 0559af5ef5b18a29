// Whether a window's page still answers: the window asks it every two seconds through the
// page's channel. A page that has not answered for ten seconds gets the window's notice
// "A tela não está respondendo", with "Esperar" and "Recarregar", as in a browser. The page's
// record (page_activity.hpp) tells when its silence does not count: while the operator is asked
// about it (its dialogs, a login, a question of the app), while the operator leaves it, after
// its process ended. The record learns when the page stops answering and answers again.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

void watch_for_hangs(WebKitWebView* view);

// Whether the page has left a question unanswered for at least `microseconds`; asks it now
// when no question is out.
bool page_is_busy(WebKitWebView* view, gint64 microseconds);

}  // namespace zev::shell::gtk
