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

// Whether the operator clicked or typed in the view just before, or the view is a window that
// the click of its opener opened and that has neither shown a page nor downloaded yet; each
// click or key counts for one download only.
bool take_operator_input(WebKitWebView* view);

// Whether the view's page may have the new window it asked for now: the first one of an
// operator's click or key, or one within the pace of the server's host. A refused request is
// counted in a question over the page ("O servidor … tentou abrir N janelas").
bool admit_window_request(WebKitWebView* opener, bool user_gesture);

// Right after a window request of `opener`: when it was admitted as the one window of an
// operator's click, the new `window` (null when none was made) carries that click to its own
// navigation or download, which the opener's page may start later (`w = window.open()`, then
// `w.location = ...` after a promise).
void hand_input_to_window(WebKitWebView* opener, WebKitWebView* window);

// Calls `go(true)` at once for a download the operator started or one within the pace;
// otherwise asks ("O servidor … quer baixar vários arquivos") and calls `go` with the answer.
// `go(false)` at once for a server that was blocked.
void admit_download(WebKitWebView* view, bool by_operator, std::function<void(bool)> go);

}  // namespace zev::shell::gtk
