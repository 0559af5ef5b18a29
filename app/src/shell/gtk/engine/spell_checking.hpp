// Spell checking of text fields in Brazilian Portuguese, with the system's hunspell dictionary
// (Debian's hunspell-pt-br): misspelt words get the engine's underline and its context menu's
// suggestions. Without the dictionary fields simply stay unmarked. Fields that ask for no
// spell check (spellcheck=false) are left alone by the engine.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

void use_spell_checking(WebKitWebContext* context);

}  // namespace zev::shell::gtk
