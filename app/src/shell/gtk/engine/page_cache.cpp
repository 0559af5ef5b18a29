#include "shell/gtk/engine/page_cache.hpp"

#include "shell/gtk/engine/local_scheme.hpp"

namespace zev::shell::gtk {

namespace {

void follow_page(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    const bool local = !uri || is_local_address(uri) || g_str_equal(uri, "about:blank");
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    if (webkit_settings_get_enable_page_cache(settings) == !local) return;
    webkit_settings_set_enable_page_cache(settings, !local);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_COMMITTED) follow_page(view);
}

}  // namespace

GObjectPtr<WebKitSettings> copy_settings(WebKitSettings* settings) {
    auto copy = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    guint count = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(settings), &count);
    for (guint i = 0; i < count; ++i) {
        const GParamSpec* spec = specs[i];
        const auto flags = spec->flags;
        if (!(flags & G_PARAM_READABLE) || !(flags & G_PARAM_WRITABLE) ||
            (flags & G_PARAM_CONSTRUCT_ONLY) || (flags & G_PARAM_DEPRECATED))
            continue;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, spec->value_type);
        g_object_get_property(G_OBJECT(settings), spec->name, &value);
        g_object_set_property(G_OBJECT(copy.get()), spec->name, &value);
        g_value_unset(&value);
    }
    g_free(specs);
    return copy;
}

void keep_local_pages_out_of_page_cache(WebKitWebView* view) {
    // The first page is local; it is decided before it loads.
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(view), FALSE);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace zev::shell::gtk
