// The login that a server asks for (HTTP authentication), drawn by the window over the page in
// the app's look: it names the server and the realm, and takes a user and a password. Esc or
// "Cancelar" shows the server's own answer to a refused login.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

void install_login_dialog(WebKitWebView* view);

}  // namespace zev::shell::gtk
