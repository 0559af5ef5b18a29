// Windows and downloads that a server's page starts without a click or a key of the operator:
// a few go at a measured pace; for the rest the window asks the operator, whose answer holds
// for that server until the app ends.
#pragma once

#include <webkit/webkit.h>

#include <functional>

namespace zev::shell::gtk {

// Watches the operator's clicks and keys on the view, which let one window and one download go
// each.
void watch_operator_input(WebKitWebView* view);

// Whether the operator clicked or typed in the view just before; each click or key counts for
// one download only.
bool take_operator_input(WebKitWebView* view);

// Whether the view's page may have the new window it asked for now: the first one of an
// operator's click or key, or one within the pace of the server's host. A refused request is
// counted in a question over the page ("O servidor … tentou abrir N janelas").
bool admit_window_request(WebKitWebView* opener, bool user_gesture);

// Calls `go(true)` at once for a download the operator started or one within the pace;
// otherwise asks ("O servidor … quer baixar vários arquivos") and calls `go` with the answer.
// `go(false)` at once for a server that was blocked.
void admit_download(WebKitWebView* view, bool by_operator, std::function<void(bool)> go);

}  // namespace zev::shell::gtk
