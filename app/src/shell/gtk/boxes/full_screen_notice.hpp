// A short-lived box at the top of the page when its window enters full screen, which says how
// to leave it ("Pressione F11 para sair da tela cheia"). It takes no clicks: the page below
// has them.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

// Shows the box over the overlay's page for three seconds (again from the start when it is
// already shown).
void show_full_screen_notice(GtkOverlay* overlay);

}  // namespace zev::shell::gtk
