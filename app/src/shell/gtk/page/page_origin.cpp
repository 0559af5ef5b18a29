#include "shell/gtk/page/page_origin.hpp"

#include "core/permission_texts.hpp"
#include "shell/gtk/page/server_nicknames.hpp"

namespace zev::shell::gtk {

std::optional<PageOrigin> page_origin(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    WebKitSecurityOrigin* origin = uri ? webkit_security_origin_new_for_uri(uri) : nullptr;
    if (!origin) return std::nullopt;
    g_autofree char* key = webkit_security_origin_to_string(origin);
    const char* host = webkit_security_origin_get_host(origin);
    std::optional<PageOrigin> result;
    if (key && host && *host)
        result = PageOrigin{
            key, shown_name_of(key, server_label(host, webkit_security_origin_get_port(origin)))};
    webkit_security_origin_unref(origin);
    return result;
}

}  // namespace zev::shell::gtk
