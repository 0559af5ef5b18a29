// Spell checking of text fields in Brazilian Portuguese, with the system's hunspell dictionary
// (Debian's hunspell-pt-br): misspelt words get the engine's underline and its context menu's
// suggestions. Without the dictionary fields simply stay unmarked. Fields that ask for no
// spell check (spellcheck=false) are left alone by the engine.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

// Turns spell checking on; no dictionary is read yet.
void use_spell_checking(WebKitWebContext* context);

// Reading the dictionary takes a third of a second and 35 MiB, on the UI thread: it is read
// once the first server page has loaded, not while the app starts.
void load_dictionary_after_first_page(WebKitWebView* view);

}  // namespace zev::shell::gtk
