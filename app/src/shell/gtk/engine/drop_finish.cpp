#include "shell/gtk/engine/drop_finish.hpp"

namespace zev::shell::gtk {

namespace {

// The engine has taken the drop's data and handed the drop to the page by then.
constexpr guint kFinishMilliseconds = 500;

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
    gdk_drop_finish(drop, single_action(drop));
    return G_SOURCE_REMOVE;
}

gboolean on_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer) {
    if (gdk_event_get_event_type(event) != GDK_DROP_START) return FALSE;
    GdkDrop* drop = gdk_dnd_event_get_drop(event);
    // Only a drop with one action is ended by the engine itself.
    if (!drop || is_single(gdk_drop_get_actions(drop))) return FALSE;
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
