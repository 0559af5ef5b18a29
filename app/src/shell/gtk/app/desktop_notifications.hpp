// A page's notification on the desktop's notification service, under a title that names the
// server it comes from ("192.168.1.140:8080 — Fim do bloco"), so that no page can pose as the
// app. Title and text go as plain text (markup escaped for a service that renders it), the
// title on one line, at a pace per server (the rest of a burst dropped with one notice). A
// click on it reaches the page as the engine's own would.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

// False when there is no session bus to show it on.
bool show_on_desktop(WebKitWebView* view, WebKitNotification* notification);

}  // namespace zev::shell::gtk
