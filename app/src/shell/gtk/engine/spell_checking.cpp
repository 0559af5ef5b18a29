#include "shell/gtk/engine/spell_checking.hpp"

namespace zev::shell::gtk {

void use_spell_checking(WebKitWebContext* context) {
    // The dictionary's name, as enchant knows it.
    const char* languages[] = {"pt_BR", nullptr};
    webkit_web_context_set_spell_checking_languages(context, languages);
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace zev::shell::gtk
