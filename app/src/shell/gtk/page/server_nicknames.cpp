#include "shell/gtk/page/server_nicknames.hpp"

#include <webkit/webkit.h>

#include "core/server_names.hpp"

namespace zev::shell::gtk {

namespace {

ServerNicknames& nicknames() {
    static ServerNicknames table;
    return table;
}

}  // namespace

void remember_server_nickname(std::string_view base_url, std::string_view nickname) {
    // The origin as the engine writes it for the server's pages (default port left out).
    WebKitSecurityOrigin* origin =
        webkit_security_origin_new_for_uri(std::string(base_url).c_str());
    if (!origin) return;
    g_autofree char* key = webkit_security_origin_to_string(origin);
    webkit_security_origin_unref(origin);
    if (key) remember_nickname(nicknames(), key, nickname);
}

std::string shown_name_of(std::string_view origin, std::string_view address) {
    return zev::shown_server_name(nicknames(), origin, address);
}

}  // namespace zev::shell::gtk
