// Which scrollbars the app's windows and the pages in them show.
#pragma once

namespace zev::shell::gtk {

// Classic scrollbars instead of GTK's overlay ones, in GTK's widgets and, through the engine's
// copy of the GTK settings, in every page. Without a GPU the engine redraws a whole page for
// every frame of an overlay scrollbar's show-and-fade animation, which keeps a window that
// merely shows a page longer than itself drawing; a classic scrollbar is drawn once. Call after
// GTK is initialised and before the first web view exists.
void use_classic_scrollbars();

}  // namespace zev::shell::gtk
