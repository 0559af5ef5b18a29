#include "shell/gtk/engine/spell_checking.hpp"

#include "shell/gtk/engine/user_scripts.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kTypingHandler = "zevDigitacao";

// Tells the host once per document, at the first edit that the operator's own input starts.
constexpr const char* kTypingScript = R"JS((() => {
  const ouvir = (e) => {
    if (!e.isTrusted) return;
    removeEventListener("beforeinput", ouvir, true);
    webkit.messageHandlers.zevDigitacao.postMessage(0);
  };
  addEventListener("beforeinput", ouvir, true);
})();)JS";

bool dictionary_loaded = false;

void load_dictionary(WebKitWebContext* context) {
    if (dictionary_loaded) return;
    dictionary_loaded = true;
    // The dictionary's name, as enchant knows it.
    const char* languages[] = {"pt_BR", nullptr};
    webkit_web_context_set_spell_checking_languages(context, languages);
}

void on_typing(WebKitUserContentManager*, JSCValue*, gpointer context) {
    if (dictionary_loaded) return;
    // After the key that started it has been handled.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer context) -> gboolean {
            load_dictionary(WEBKIT_WEB_CONTEXT(context));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(context), g_object_unref);
}

}  // namespace

void use_spell_checking(WebKitWebContext* context) {
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void load_dictionary_on_first_typing(WebKitUserContentManager* manager, WebKitWebContext* context,
                                     const char* world) {
    add_document_start_script(manager, kTypingScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, world);
    // The context outlives every content manager of the app.
    g_signal_connect(manager, "script-message-received::zevDigitacao", G_CALLBACK(on_typing),
                     context);
    webkit_user_content_manager_register_script_message_handler(manager, kTypingHandler, world);
}

}  // namespace zev::shell::gtk
