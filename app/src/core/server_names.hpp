// The name by which the app's own questions, dialogs and notices call the server of a page.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zev {

// The nicknames that the operator gave saved servers, by origin ("http://127.0.0.1:8080").
using ServerNicknames = std::map<std::string, std::string, std::less<>>;

// The nickname of `origin` when it has one, else `address` (the server as "host:port").
std::string shown_server_name(const ServerNicknames& nicknames, std::string_view origin,
                              std::string_view address);

// Records the nickname of `origin`, trimmed; a blank one forgets the origin's nickname.
void remember_nickname(ServerNicknames& nicknames, std::string_view origin,
                       std::string_view nickname);

}  // namespace zev
