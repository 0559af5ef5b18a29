/*
 * Switches spell checking on at once but names its dictionary only after a view has finished
 * loading an http or https page. Each view waits with its own signal handler, which then queues
 * the work for an idle moment; one flag shared by the whole process keeps the dictionary from
 * being set twice.
 */
#include "shell/gtk/engine/spell_checking.hpp"

namespace zev::shell::gtk {

namespace {

bool dictionary_loaded = false;

void load_dictionary(WebKitWebContext* context) {
    // Two views can both queue this call before either runs, so the flag is tested again here.
    if (dictionary_loaded) return;
    dictionary_loaded = true;
    // The dictionary's name, as enchant knows it.
    const char* languages[] = {"pt_BR", nullptr};
    webkit_web_context_set_spell_checking_languages(context, languages);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* uri = webkit_web_view_get_uri(view);
    // Other pages leave the handler connected, so the view goes on waiting.
    if (!uri || !(g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"))) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed),
                                         nullptr);
    if (dictionary_loaded) return;
    // After the page has painted.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer context) -> gboolean {
            load_dictionary(WEBKIT_WEB_CONTEXT(context));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(webkit_web_view_get_context(view)), g_object_unref);
}

}  // namespace

void use_spell_checking(WebKitWebContext* context) {
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void load_dictionary_after_first_page(WebKitWebView* view) {
    if (!dictionary_loaded)
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace zev::shell::gtk
