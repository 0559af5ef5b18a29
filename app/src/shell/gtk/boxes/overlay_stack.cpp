/*
 * Finds the box stored on the overlay under the key or builds it; the place counts just on that
 * first call, and later calls get the existing box unchanged.
 */
#include "shell/gtk/boxes/overlay_stack.hpp"

namespace zev::shell::gtk {

GtkWidget* overlay_stack(GtkOverlay* overlay, const char* key, const StackPlace& place) {
    if (auto* stack = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(overlay), key)))
        return stack;
    GtkWidget* stack = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_halign(stack, place.halign);
    gtk_widget_set_valign(stack, place.valign);
    gtk_widget_set_margin_top(stack, place.margin_top);
    gtk_widget_set_margin_end(stack, place.margin_end);
    gtk_widget_set_margin_bottom(stack, place.margin_bottom);
    gtk_overlay_add_overlay(overlay, stack);
    // A plain pointer: the overlay owns the box as its child.
    g_object_set_data(G_OBJECT(overlay), key, stack);
    return stack;
}

}  // namespace zev::shell::gtk
