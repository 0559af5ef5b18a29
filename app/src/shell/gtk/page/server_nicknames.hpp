// The nicknames of the servers that the chooser page opened, kept for the whole run, and the
// name by which the app's questions, dialogs and notices call a page's server.
#pragma once

#include <string>
#include <string_view>

namespace zev::shell::gtk {

// Only the host's commands, that is the app's own chooser page, give nicknames: a server's
// page has no way to name itself.
void remember_server_nickname(std::string_view base_url, std::string_view nickname);

// The nickname of the origin ("http://127.0.0.1:8080") when it has one, else `address`.
std::string shown_name_of(std::string_view origin, std::string_view address);

}  // namespace zev::shell::gtk
