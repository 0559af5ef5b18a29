// The host's requests to a view's page, without running a script in it: the engine runs every
// script that the host evaluates as a gesture of the user, which would let the page act as if
// the operator had touched it (ask before it is left, open windows, play sound). Instead a
// script of the view's own isolated world keeps one message to the host open per document;
// the host answers it with a request, the script runs one of the operations it knows and sends
// the result as its next message. A page whose main thread is stuck answers nothing.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string_view>
#include <vector>

namespace zev::shell::gtk {

// One thing the page may be asked: `source` is a function expression of one argument (the
// request's arguments) that returns a value for JSON.
struct PageOperation {
    std::string_view name;
    std::string_view source;
};

// The request's answer: the result, or nullptr when no answer will come (the document went
// away or the process ended).
using PageAnswer = std::function<void(JSCValue* result)>;

// Adds the channel's script and message handler to `manager`, once per manager. "ping" is
// always known.
void install_page_channel(WebKitUserContentManager* manager,
                          const std::vector<PageOperation>& operations);

// Gives a new view its channel, for the documents it shows from now on.
void open_page_channel(WebKitWebView* view);

// Asks the page; requests go one at a time, in order, and wait for a document that has the
// channel's script. `args_json` is a JSON text.
void ask_page(WebKitWebView* view, std::string_view operation, std::string_view args_json,
              PageAnswer answer);

// Whether the page's current document has the channel (a document the engine gives no user
// scripts, such as a window's first empty page, has none).
bool page_channel_open(WebKitWebView* view);

// When the request that the page has not answered yet reached it (monotonic), 0 when none.
gint64 page_unanswered_since(WebKitWebView* view);

}  // namespace zev::shell::gtk
