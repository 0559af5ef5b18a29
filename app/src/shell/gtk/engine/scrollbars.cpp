/*
 * Turns GTK's overlay scrolling off; without a default display there are no settings to change.
 */
#include "shell/gtk/engine/scrollbars.hpp"

#include <gtk/gtk.h>

namespace zev::shell::gtk {

void use_classic_scrollbars() {
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-overlay-scrolling", FALSE, nullptr);
}

}  // namespace zev::shell::gtk
