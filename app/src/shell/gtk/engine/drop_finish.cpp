#include "shell/gtk/engine/drop_finish.hpp"

#include <webkit/webkit.h>

namespace zev::shell::gtk {

namespace {

// The engine has taken the drop's data and handed the drop to the page by then.
constexpr guint kFinishMilliseconds = 500;
constexpr const char* kEndedKey = "zev-drop-ended";

bool is_single(GdkDragAction action) {
    return action != 0 && (action & (action - 1)) == 0;
}

// The action that the drag settled on with the page, else the safest that the drop allows.
GdkDragAction single_action(GdkDrop* drop) {
    if (GdkDrag* drag = gdk_drop_get_drag(drop)) {
        const GdkDragAction selected = gdk_drag_get_selected_action(drag);
        if (is_single(selected)) return selected;
    }
    const GdkDragAction offered = gdk_drop_get_actions(drop);
    constexpr GdkDragAction kSafestFirst[] = {GDK_ACTION_COPY, GDK_ACTION_MOVE, GDK_ACTION_LINK};
    for (GdkDragAction action : kSafestFirst)
        if (offered & action) return action;
    return GDK_ACTION_COPY;
}

gboolean finish_later(gpointer data) {
    GdkDrop* drop = static_cast<GdkDrop*>(data);
    if (!g_object_get_data(G_OBJECT(drop), kEndedKey)) gdk_drop_finish(drop, single_action(drop));
    return G_SOURCE_REMOVE;
}

// A drag of this app tells when its drop has ended after all.
void watch_drag_end(GdkDrop* drop) {
    GdkDrag* drag = gdk_drop_get_drag(drop);
    if (!drag) return;
    const auto ended = +[](GdkDrag*, gpointer drop) {
        g_object_set_data(G_OBJECT(drop), kEndedKey, GINT_TO_POINTER(1));
    };
    g_signal_connect_object(drag, "dnd-finished", G_CALLBACK(ended), drop, GConnectFlags{});
    g_signal_connect_object(drag, "cancel", G_CALLBACK(ended), drop, GConnectFlags{});
}

// Whether the drop lands on a page (the window's own fields end their drops themselves).
bool on_page(GtkWidget* window, GdkEvent* event) {
    double x = 0, y = 0, dx = 0, dy = 0;
    if (!gdk_event_get_position(event, &x, &y)) return false;
    gtk_native_get_surface_transform(GTK_NATIVE(window), &dx, &dy);
    GtkWidget* target = gtk_widget_pick(window, x - dx, y - dy, GTK_PICK_DEFAULT);
    return target &&
           (WEBKIT_IS_WEB_VIEW(target) || gtk_widget_get_ancestor(target, WEBKIT_TYPE_WEB_VIEW));
}

gboolean on_event(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer) {
    if (gdk_event_get_event_type(event) != GDK_DROP_START) return FALSE;
    GdkDrop* drop = gdk_dnd_event_get_drop(event);
    // Only a drop with one action is ended by the engine itself.
    if (!drop || is_single(gdk_drop_get_actions(drop)) ||
        !on_page(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller)), event))
        return FALSE;
    watch_drag_end(drop);
    g_timeout_add_full(G_PRIORITY_DEFAULT, kFinishMilliseconds, finish_later, g_object_ref(drop),
                       g_object_unref);
    return FALSE;
}

}  // namespace

void finish_drops_for_engine(GtkWindow* window) {
    GtkEventController* events = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(events, GTK_PHASE_CAPTURE);
    g_signal_connect(events, "event", G_CALLBACK(on_event), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), events);
}

}  // namespace zev::shell::gtk
