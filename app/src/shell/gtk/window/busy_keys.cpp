#include "shell/gtk/window/busy_keys.hpp"

#include <optional>

#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/hang_watch.hpp"
#include "shell/gtk/page/leave_guard.hpp"
#include "shell/gtk/window/edit_items.hpp"
#include "shell/gtk/window/full_screen.hpp"
#include "shell/gtk/window/menu_focus.hpp"

namespace zev::shell::gtk {

namespace {

// A page that has not answered for this long is taken to be stuck.
constexpr gint64 kBusyMicroseconds = 400'000;
constexpr guint kWaitMilliseconds = 450;

struct Key {
    guint keyval;
    GdkModifierType modifiers;
    bool operator==(const Key&) const = default;
};

struct BusyKeys {
    BusyKeys(GtkWindow* w, WebKitWebView* v, GListModel* s) : window(w), view(v), shortcuts(s) {}
    GtkWindow* window;  // owns this
    WebKitWebView* view;
    GListModel* shortcuts;
    std::optional<Key> waiting;  // sent to the page, not back yet
    std::optional<Key> acted;    // acted on without the page; swallowed if it comes back
    GdkEvent* waiting_event = nullptr;
    guint timer = 0;

    ~BusyKeys() {
        if (timer) g_source_remove(timer);
        if (waiting_event) gdk_event_unref(waiting_event);
    }
};

Key key_of(guint keyval, GdkModifierType state) {
    constexpr auto kMods = GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SHIFT_MASK | GDK_SUPER_MASK;
    return {gdk_keyval_to_lower(keyval), static_cast<GdkModifierType>(state & kMods)};
}

bool is_reload_key(const Key& key) {
    return key.keyval == GDK_KEY_F5 && key.modifiers == 0;
}

bool is_menu_bar_key(const Key& key) {
    return key.keyval == GDK_KEY_F10 && key.modifiers == 0;
}

bool edits(GtkShortcut* shortcut) {
    GtkShortcutAction* action = gtk_shortcut_get_action(shortcut);
    return GTK_IS_NAMED_ACTION(action) &&
           is_edit_shortcut_action(gtk_named_action_get_action_name(GTK_NAMED_ACTION(action)));
}

// The menu's shortcut that the key event triggers, if any, other than an Edit item's.
GtkShortcut* shortcut_for(BusyKeys& keys, GdkEvent* event) {
    const guint count = keys.shortcuts ? g_list_model_get_n_items(keys.shortcuts) : 0;
    for (guint i = 0; i < count; ++i) {
        auto* shortcut = GTK_SHORTCUT(g_list_model_get_item(keys.shortcuts, i));
        g_object_unref(shortcut);  // the model keeps it
        if (edits(shortcut)) continue;
        if (gtk_shortcut_trigger_trigger(gtk_shortcut_get_trigger(shortcut), event, FALSE) ==
            GDK_KEY_MATCH_EXACT)
            return shortcut;
    }
    return nullptr;
}

bool guarded(BusyKeys& keys, const Key& key, GdkEvent* event) {
    return is_reload_key(key) || is_menu_bar_key(key) || shortcut_for(keys, event);
}

void act(BusyKeys& keys, const Key& key, GdkEvent* event) {
    if (is_reload_key(key)) {
        leave_page(keys.view, [view = GObjectPtr<WebKitWebView>::retain(keys.view)] {
            webkit_web_view_reload(view.get());
        });
    } else if (is_menu_bar_key(key)) {
        open_menu_bar(keys.window);
    } else if (GtkShortcut* shortcut = shortcut_for(keys, event)) {
        gtk_shortcut_action_activate(gtk_shortcut_get_action(shortcut),
                                     GTK_SHORTCUT_ACTION_EXCLUSIVE, GTK_WIDGET(keys.window),
                                     gtk_shortcut_get_arguments(shortcut));
    }
}

FullScreenKey full_screen_key(const Key& key) {
    if (key.modifiers == 0 && key.keyval == GDK_KEY_F11) return FullScreenKey::f11;
    if (key.modifiers == 0 && key.keyval == GDK_KEY_Escape) return FullScreenKey::escape;
    if (key.modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && key.keyval == GDK_KEY_l)
        return FullScreenKey::change_server;
    return FullScreenKey::other;
}

// In full screen the menu bar is hidden: the ways out act before the page could take them.
bool act_in_full_screen(BusyKeys& keys, const Key& key, GdkEvent* event) {
    switch (full_screen_key_action(full_screen_key(key), full_screen_owner(keys.window))) {
        case FullScreenKeyAction::to_page:
            return false;
        case FullScreenKeyAction::leave:
            leave_full_screen(keys.window);
            return true;
        case FullScreenKeyAction::change_server:
            if (!shortcut_for(keys, event)) return false;
            act(keys, key, event);
            return true;
    }
    return false;
}

gboolean on_wait_over(gpointer data) {
    auto& keys = *static_cast<BusyKeys*>(data);
    keys.timer = 0;
    GdkEvent* event = keys.waiting_event;
    keys.waiting_event = nullptr;
    if (keys.waiting && page_is_busy(keys.view, kBusyMicroseconds)) {
        keys.acted = keys.waiting;
        act(keys, *keys.waiting, event);
    }
    keys.waiting.reset();  // otherwise the page took the key for itself
    if (event) gdk_event_unref(event);
    return G_SOURCE_REMOVE;
}

gboolean on_key_before_page(GtkEventControllerKey* controller, guint keyval, guint,
                            GdkModifierType state, gpointer data) {
    auto& keys = *static_cast<BusyKeys*>(data);
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    const Key key = key_of(keyval, state);
    if (event && act_in_full_screen(keys, key, event)) return TRUE;
    if (!event || !guarded(keys, key, event)) return FALSE;
    if (page_is_busy(keys.view, kBusyMicroseconds)) {
        act(keys, key, event);  // the page would hold the key for as long as it is stuck
        return TRUE;
    }
    keys.waiting = key;
    if (keys.waiting_event) gdk_event_unref(keys.waiting_event);
    keys.waiting_event = gdk_event_ref(event);
    if (keys.timer) g_source_remove(keys.timer);
    keys.timer = g_timeout_add(kWaitMilliseconds, on_wait_over, &keys);
    return FALSE;
}

// Between the page and the window's own handlers of the key.
gboolean on_key_from_page(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                          gpointer data) {
    auto& keys = *static_cast<BusyKeys*>(data);
    const Key key = key_of(keyval, state);
    if (keys.acted == key) {
        keys.acted.reset();
        return TRUE;
    }
    if (keys.waiting == key) keys.waiting.reset();
    return FALSE;
}

}  // namespace

void act_on_keys_of_busy_pages(GtkWindow* window, WebKitWebView* view, GListModel* shortcuts) {
    auto* keys = new BusyKeys(window, view, shortcuts);
    g_object_set_data_full(G_OBJECT(window), "zev-busy-keys", keys,
                           [](gpointer k) { delete static_cast<BusyKeys*>(k); });
    GtkEventController* before = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(before, GTK_PHASE_CAPTURE);
    g_signal_connect(before, "key-pressed", G_CALLBACK(on_key_before_page), keys);
    gtk_widget_add_controller(GTK_WIDGET(window), before);
    // On the view's parent, so that it sees a key the page gives back before the window does.
    GtkEventController* after = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(after, GTK_PHASE_BUBBLE);
    g_signal_connect(after, "key-pressed", G_CALLBACK(on_key_from_page), keys);
    gtk_widget_add_controller(gtk_widget_get_parent(GTK_WIDGET(view)), after);
}

}  // namespace zev::shell::gtk
