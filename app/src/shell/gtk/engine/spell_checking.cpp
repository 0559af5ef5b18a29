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

// The engine's editor state of a view changes with its selection and its edits; undo becomes
// available with the first edit of an editable field (typed or pasted; a script's assignment to
// a field's value is none).
void on_editor_state_changed(WebKitEditorState* state, gpointer view) {
    if (!webkit_editor_state_is_undo_available(state)) return;
    g_signal_handlers_disconnect_by_func(state, reinterpret_cast<gpointer>(on_editor_state_changed),
                                         view);
    if (dictionary_loaded) return;
    // After the key that made the edit has been handled.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer context) -> gboolean {
            load_dictionary(WEBKIT_WEB_CONTEXT(context));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view))), g_object_unref);
}

}  // namespace

void use_spell_checking(WebKitWebContext* context) {
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void load_dictionary_on_first_edit(WebKitWebView* view) {
    if (dictionary_loaded) return;
    // The editor state lives as long as the view, and dies with it.
    g_signal_connect_object(webkit_web_view_get_editor_state(view), "changed",
                            G_CALLBACK(on_editor_state_changed), view, G_CONNECT_DEFAULT);
}

}  // namespace zev::shell::gtk
