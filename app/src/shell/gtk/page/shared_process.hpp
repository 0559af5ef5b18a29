// Which of the app's views share a web process, and ending one with the operator's consent.
// The engine runs a pop-up whose page keeps its opener (`window.open` without "noopener") in
// the opener's process, and keeps the pages of such a family together by site: pages of one
// host share one process, whatever their ports (a server on another port of the same host
// too); a page that goes to another host moves to another process. A dialog in one page of a
// process holds the scripts of all, and ending the process ends the pages of all. Sites are
// told by scheme and host, so two hosts of one domain count as two.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <string_view>
#include <vector>

#include "shell/gtk/engine/page_channel.hpp"

namespace zev::shell::gtk {

// A new view: with an opener it shares the opener's process, without one it has its own.
void join_web_process(WebKitWebView* view, WebKitWebView* opener);

// The page's channel operation that tells whether the page keeps its opener.
inline constexpr PageOperation kHasOpener = {"has-opener",
                                             "function () { return window.opener !== null; }"};

// Whether the chooser's navigation of the main window's view to a server, `uri`, needs a new
// view: while a pop-up of the view is open, the engine keeps the view's later pages in the
// pop-up's process, and it keeps the pages of one site (another port of the same host too) in
// one process of a web context, whatever views show them. Only a new view in a web context of
// its own gets a process of its own.
bool needs_process_of_its_own(WebKitWebView* view, std::string_view uri);

// The other views in a window that share the view's process.
std::vector<WebKitWebView*> views_sharing_process(WebKitWebView* view);

// One of those views whose page waits for the operator's answer to a dialog, if any: it holds
// the view's page as well.
WebKitWebView* sharer_waiting_for_operator(WebKitWebView* view);

// Brings the view's window to the front.
void bring_forward(WebKitWebView* view);

// Asks, over the view's page, whether to end the process that the views of `sharers` share,
// naming their windows; `on_answer(true)` to end it. Returns the question, which the overlay
// owns, or nullptr when there is no place to ask.
GtkWidget* ask_before_ending(WebKitWebView* view, const std::vector<WebKitWebView*>& sharers,
                             std::function<void(bool end)> on_answer);

// Ends the view's web process for the view's own request (its reload, its closing): the view
// shows no notice of that end; the other views of the process show theirs.
void end_web_process(WebKitWebView* view);
// Whether the view's process was just ended for the view's own request; asked once, at the end.
bool take_ended_for_itself(WebKitWebView* view);

}  // namespace zev::shell::gtk
