// The engine ends a drop on a page by reporting every action that the drag offered, which GDK
// refuses when there is more than one (a text dragged inside a page offers copy and move). The
// drag then never ends: its picture stays on screen over every window, taking the pointer's
// clicks, until the app ends. The window ends such a drop in the engine's place, with the one
// action the drag settled on.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

void finish_drops_for_engine(GtkWindow* window);

}  // namespace zev::shell::gtk
