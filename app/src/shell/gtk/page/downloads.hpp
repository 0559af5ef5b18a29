// Downloads of every window: saved in the user's downloads folder under a name of their own,
// with a notice over the page of the window that started them.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

// Handles every download that the session starts.
void install_downloads(WebKitNetworkSession* session);

}  // namespace zev::shell::gtk
