// Leaving a page because the operator asked (another address, a reload, closing the window):
// the page may ask to stay first, as in a browser, and a page that does not answer within a
// moment (a script that never ends, a dialog loop) has its web process ended, so the operator
// is never locked out of the app by a server's page. While a request waits, the page's record
// (page_activity.hpp) says that the operator is leaving it; a page whose process has ended is
// left without more questions.
#pragma once

#include <webkit/webkit.h>

#include <functional>

namespace zev::shell::gtk {

// Asks the page whether it may be left and runs `then` once it agrees or has been ended. A new
// request replaces one that is still waiting.
void leave_page(WebKitWebView* view, std::function<void()> then);

// The view's "close" signal: runs the waiting request and returns true when there is one, or
// when the operator has just chosen to stay on the page.
bool finish_leaving(WebKitWebView* view);

// The page asked the operator (its beforeunload question is shown): it is alive, and the
// operator's answer decides.
void page_is_asking(WebKitWebView* view);
// The operator chose to stay: the waiting request is dropped.
void stay_on_page(WebKitWebView* view);
bool is_leaving(WebKitWebView* view);
// Whether the page has just agreed to be left for the request that goes on now (its next
// question before leaving is already answered); the agreement is used once, and a new document
// drops it.
bool take_agreement_to_leave(WebKitWebView* view);

}  // namespace zev::shell::gtk
