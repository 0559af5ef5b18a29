// Spell checking of text fields in Brazilian Portuguese, with the system's hunspell dictionary
// (Debian's hunspell-pt-br): misspelt words get the engine's underline and its context menu's
// suggestions. Without the dictionary fields simply stay unmarked. Fields that ask for no
// spell check (spellcheck=false) are left alone by the engine.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

// Turns spell checking on; no dictionary is read yet.
void use_spell_checking(WebKitWebContext* context);

// Reading the dictionary takes a third of a second and 37 MiB of the UI process, for good: it
// is read when the operator first edits an editable field of `view` (types or pastes into it),
// not before. Pages where nobody types never pay for it.
void load_dictionary_on_first_edit(WebKitWebView* view);

}  // namespace zev::shell::gtk
