// The server whose page a web view shows, as the window's own notices and prompts name it.
#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

namespace zev::shell::gtk {

struct PageOrigin {
    std::string key;     // "http://127.0.0.1:8080"
    std::string server;  // "127.0.0.1:8080", or the nickname the operator gave the server
};

// Nothing for a view without an address, or an address without a host (about:blank), unless
// the view's window was opened by a server's page: then that server's.
std::optional<PageOrigin> page_origin(WebKitWebView* view);

// The view, opened for a page of `opener`, stands for the opener's server while its own address
// has no host (an empty page that the opener fills in).
void inherit_origin(WebKitWebView* view, WebKitWebView* opener);

// The view whose page opened `view`, while `view` shows no address with a host of its own and
// the opener is still there; else nullptr.
WebKitWebView* opener_while_empty(WebKitWebView* view);

}  // namespace zev::shell::gtk
