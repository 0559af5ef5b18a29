#include "shell/gtk/window/menu_focus.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kStateKey = "zev-menu-focus";
// The name GTK gives the window's controller of F10.
constexpr const char* kMenuBarKeyName = "gtk-window-menubar-accel";
constexpr const char* kMenuBarKeyKey = "zev-menu-bar-key";

// Lives as long as the window (its data).
struct MenuFocus {
    GtkWindow* window;
    GtkWidget* fallback;  // owned by the window
    GWeakRef before;      // the last focus outside the menu bar
    bool in_bar = false;
    bool watching_menus = false;
    guint idle = 0;
};

void free_state(gpointer data) {
    auto* state = static_cast<MenuFocus*>(data);
    if (state->idle) g_source_remove(state->idle);
    g_weak_ref_clear(&state->before);
    delete state;
}

GtkWidget* menu_bar_of(GtkWidget* widget) {
    for (; widget; widget = gtk_widget_get_parent(widget))
        if (GTK_IS_POPOVER_MENU_BAR(widget)) return widget;
    return nullptr;
}

// Each title of the bar holds its menu as a popover child.
template <typename Visit>
void for_each_menu(GtkWidget* bar, Visit visit) {
    for (GtkWidget* title = gtk_widget_get_first_child(bar); title;
         title = gtk_widget_get_next_sibling(title))
        for (GtkWidget* child = gtk_widget_get_first_child(title); child;
             child = gtk_widget_get_next_sibling(child))
            if (GTK_IS_POPOVER(child)) visit(child);
}

bool menu_open(GtkWidget* bar) {
    bool open = false;
    for_each_menu(bar, [&open](GtkWidget* menu) { open = open || gtk_widget_get_mapped(menu); });
    return open;
}

void give_back(MenuFocus* state) {
    GtkWidget* before = static_cast<GtkWidget*>(g_weak_ref_get(&state->before));
    const bool usable = before && gtk_widget_get_root(before) == GTK_ROOT(state->window) &&
                        gtk_widget_get_mapped(before);
    gtk_widget_grab_focus(usable ? before : state->fallback);
    if (before) g_object_unref(before);
}

void schedule(MenuFocus* state);

void on_menu_closed(GtkPopover*, gpointer window) {
    if (auto* state = static_cast<MenuFocus*>(g_object_get_data(G_OBJECT(window), kStateKey)))
        schedule(state);
}

// Runs once the focus has settled after a change, when menus have opened or closed.
void settle(MenuFocus* state) {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(state->window));
    GtkWidget* bar = menu_bar_of(focus);
    if (focus && !bar) {
        g_weak_ref_set(&state->before, focus);
        state->in_bar = false;
        return;
    }
    if (bar && !state->watching_menus) {
        state->watching_menus = true;
        for_each_menu(bar, [state](GtkWidget* menu) {
            g_signal_connect_object(menu, "closed", G_CALLBACK(on_menu_closed), state->window,
                                    GConnectFlags{});
        });
    }
    if (bar && menu_open(bar)) {
        state->in_bar = true;
        return;
    }
    // No focus at all is left alone, unless it is what a closing menu left behind.
    if (bar || state->in_bar) give_back(state);
    state->in_bar = false;
}

void schedule(MenuFocus* state) {
    if (state->idle) return;
    // Before the next input event: a key typed right after a menu closes goes to the page.
    state->idle = g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto* state = static_cast<MenuFocus*>(data);
            state->idle = 0;
            settle(state);
            return G_SOURCE_REMOVE;
        },
        state, nullptr);
}

void on_focus_changed(GtkWindow* window, GParamSpec*, gpointer) {
    if (auto* state = static_cast<MenuFocus*>(g_object_get_data(G_OBJECT(window), kStateKey)))
        schedule(state);
}

}  // namespace

void keep_keyboard_off_menu_bar(GtkWindow* window, GtkWidget* fallback) {
    auto* state = new MenuFocus{window, fallback, {}};
    g_weak_ref_init(&state->before, nullptr);
    g_object_set_data_full(G_OBJECT(window), kStateKey, state, free_state);
    g_signal_connect(window, "notify::focus-widget", G_CALLBACK(on_focus_changed), nullptr);
}

void open_menu_bar_after_page(GtkWindow* window) {
    // GTK keeps the list up to date only while it is held: once per window, and let go at once.
    GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(window));
    for (guint i = 0, n = g_list_model_get_n_items(controllers); i < n; ++i) {
        auto* controller = GTK_EVENT_CONTROLLER(g_list_model_get_item(controllers, i));
        const char* name = gtk_event_controller_get_name(controller);
        if (name && g_str_equal(name, kMenuBarKeyName) && GTK_IS_SHORTCUT_CONTROLLER(controller)) {
            gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_BUBBLE);
            // The window owns its controllers.
            g_object_set_data(G_OBJECT(window), kMenuBarKeyKey, controller);
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
}

void open_menu_bar(GtkWindow* window) {
    auto* keys = static_cast<GListModel*>(g_object_get_data(G_OBJECT(window), kMenuBarKeyKey));
    if (!keys || g_list_model_get_n_items(keys) == 0) return;
    auto* shortcut = GTK_SHORTCUT(g_list_model_get_item(keys, 0));
    gtk_shortcut_action_activate(gtk_shortcut_get_action(shortcut), GTK_SHORTCUT_ACTION_EXCLUSIVE,
                                 GTK_WIDGET(window), gtk_shortcut_get_arguments(shortcut));
    g_object_unref(shortcut);
}

}  // namespace zev::shell::gtk
