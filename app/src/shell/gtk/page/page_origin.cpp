/*
 * Names the server behind a web view, and lets a view opened by a page borrow that name while it
 * has none of its own. inherit_origin leaves two things on the new view, a copy of the opener's
 * origin and a weak reference to the opener, which are freed with the view or when replaced.
 * page_origin falls back to the copy, and opener_while_empty follows the reference.
 */
#include "shell/gtk/page/page_origin.hpp"

#include "core/permission_texts.hpp"
#include "shell/gtk/page/server_nicknames.hpp"

namespace zev::shell::gtk {

namespace {

constexpr char kInheritedKey[] = "zev-opener-origin";
constexpr char kOpenerKey[] = "zev-opener";

bool has_host(const char* uri) {
    g_autoptr(GUri) parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
    return host && *host;
}

std::optional<PageOrigin> inherited(WebKitWebView* view) {
    const auto* origin =
        static_cast<const PageOrigin*>(g_object_get_data(G_OBJECT(view), kInheritedKey));
    return origin ? std::optional<PageOrigin>(*origin) : std::nullopt;
}

}  // namespace

std::optional<PageOrigin> page_origin(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    WebKitSecurityOrigin* origin = uri && *uri ? webkit_security_origin_new_for_uri(uri) : nullptr;
    if (!origin) return inherited(view);
    g_autofree char* key = webkit_security_origin_to_string(origin);
    const char* host = webkit_security_origin_get_host(origin);
    std::optional<PageOrigin> result;
    if (key && host && *host)
        result = PageOrigin{
            key, shown_name_of(key, server_label(host, webkit_security_origin_get_port(origin)))};
    webkit_security_origin_unref(origin);
    return result ? result : inherited(view);
}

void inherit_origin(WebKitWebView* view, WebKitWebView* opener) {
    // The opener's origin may itself be inherited, so an empty view opened from an empty view
    // still gets the first server's name.
    auto origin = page_origin(opener);
    if (!origin || view == opener) return;
    // This is a snapshot: if the opener later moves to another server, the view keeps the origin
    // it was opened with.
    g_object_set_data_full(G_OBJECT(view), kInheritedKey, new PageOrigin(std::move(*origin)),
                           [](gpointer data) { delete static_cast<PageOrigin*>(data); });
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, opener);
    g_object_set_data_full(G_OBJECT(view), kOpenerKey, weak, [](gpointer data) {
        // The weak reference must be cleared before its memory is freed, since GObject keeps its
        // address while the opener lives.
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        g_free(data);
    });
}

WebKitWebView* opener_while_empty(WebKitWebView* view) {
    auto* weak = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(view), kOpenerKey));
    if (!weak || has_host(webkit_web_view_get_uri(view))) return nullptr;
    g_autoptr(GObject) opener = static_cast<GObject*>(g_weak_ref_get(weak));
    return opener ? WEBKIT_WEB_VIEW(opener) : nullptr;  // the opener's window holds its view
}

}  // namespace zev::shell::gtk
