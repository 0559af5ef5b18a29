// A column of boxes over a window's page (download notices, permission prompts), one per kind
// and window, made the first time it is asked for and kept by the overlay.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

struct StackPlace {
    GtkAlign halign;
    GtkAlign valign;
    int margin_top = 0;
    int margin_end = 0;
    int margin_bottom = 0;
};

// The vertical box named `key` on `overlay`, created at `place` when it does not exist yet.
GtkWidget* overlay_stack(GtkOverlay* overlay, const char* key, const StackPlace& place);

}  // namespace zev::shell::gtk
