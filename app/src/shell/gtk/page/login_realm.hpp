// The realm of a login as the server sent it. The engine hands the realm over as UTF-8, with
// the bytes of a Latin-1 realm already replaced by U+FFFD; then the server's answer is asked
// for once more, off the UI thread, and the realm read from its raw header bytes.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string_view>

namespace zev::shell::gtk {

// Whether the engine's realm lost bytes that it could not read as UTF-8.
bool realm_lost_bytes(std::string_view realm);

// Asks the server of the request for the page that the view loads and, when its answer names
// a realm, writes the login's detail text with it into the label (if the label still exists).
void read_realm_from_server(WebKitWebView* view, WebKitAuthenticationRequest* request,
                            GtkLabel* detail, GCancellable* cancellable);

}  // namespace zev::shell::gtk
