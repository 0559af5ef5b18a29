// Every web view holds a hidden GtkTextView, a child of its own, that the engine hands each key
// press to before the page gets the key, to learn from the text view's key bindings what the
// key means for editing. The engine takes the bindings it knows (moves, deletions, the
// clipboard); the others act on the hidden text view itself:
// - F7 hides its caret while the caret goes on blinking, and at the next blink GTK 4.8 ends the
//   process on an assertion (gtktextview.c blink_cb: cursor_visible);
// - Shift+F10 and the Menu key open its context menu in the page's corner, whose items edit the
//   hidden text;
// - Ctrl+. and Ctrl+; open an emoji chooser whose emoji goes into the hidden text.
// Those bindings are turned off here: the keys are then only keys, which the page receives.
// The text typed into pages (passwords too) also went into the hidden text, kept for as long as
// the view lives; the hidden text now stays empty.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

// Call once the view exists, before it gets a key.
void turn_off_stray_key_bindings(WebKitWebView* view);

}  // namespace zev::shell::gtk
