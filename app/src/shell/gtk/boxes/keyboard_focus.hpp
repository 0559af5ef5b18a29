// The keyboard in the boxes over a page: a box that takes the keyboard shows its focus ring
// even when it took it by itself after a click in the page (GTK shows rings only after keys),
// and the button that Enter presses is drawn as the default.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

// Moves the keyboard to the widget, with its focus ring shown.
void give_keyboard(GtkWidget* widget);

// Marks the button that answers a question when the operator just presses Enter.
void mark_default_button(GtkWidget* button);

}  // namespace zev::shell::gtk
