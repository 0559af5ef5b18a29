/*
 * Turns a menu description into the three things GTK needs: a model for the menu bar, actions that
 * run when an item is chosen, and a list of keyboard shortcuts. These meet through action names
 * such as "win.close", so a name in the table below must match the entry that defines the action.
 * Custom items share one action and are told apart by their id, passed as its string target.
 * Application actions call functions supplied by the caller, while window actions act on the
 * window they were added to.
 */
#include "shell/gtk/window/menu_bar.hpp"

#include "shell/gtk/window/edit_items.hpp"

#include "core/browser_texts.hpp"

namespace zev::shell::gtk {

namespace {

struct ActionName {
    MenuAction action;
    const char* name;
};

// The action behind each standard item; custom items share "app.item" with their id.
constexpr ActionName kActionNames[] = {
    {MenuAction::CloseWindow, "win.close"}, {MenuAction::Quit, "app.quit"},
    {MenuAction::Undo, "win.undo"},         {MenuAction::Redo, "win.redo"},
    {MenuAction::Cut, "win.cut"},           {MenuAction::Copy, "win.copy"},
    {MenuAction::Paste, "win.paste"},       {MenuAction::SelectAll, "win.select-all"},
    {MenuAction::Minimize, "win.minimize"}, {MenuAction::Maximize, "win.maximize"},
    {MenuAction::About, "win.about"},
};

// Gives null for an action without a row in the table. Separators have none, and submenu_model
// takes them out before a name is needed.
const char* action_name(MenuAction action) {
    if (action == MenuAction::Custom) return "app.item";
    for (const auto& entry : kActionNames)
        if (entry.action == action) return entry.name;
    return nullptr;
}

// The new string has a floating reference, which the menu item or shortcut that receives it takes
// over, so callers do not release it.
GVariant* action_target(const MenuItem& item) {
    return item.action == MenuAction::Custom ? g_variant_new_string(item.id.c_str()) : nullptr;
}

GObjectPtr<GMenuItem> menu_item(const MenuItem& item, bool enabled) {
    auto made =
        GObjectPtr<GMenuItem>::adopt(g_menu_item_new(mnemonic_label(item.text).c_str(), nullptr));
    // An item without an action shows as disabled.
    if (enabled)
        g_menu_item_set_action_and_target_value(made.get(), action_name(item.action),
                                                action_target(item));
    const std::string accel = item.shortcut ? accelerator(*item.shortcut) : "";
    // Shown beside the text only: the shortcut itself is the window's (add_shortcuts).
    if (!accel.empty()) g_menu_item_set_attribute(made.get(), "accel", "s", accel.c_str());
    return made;
}

// Separators become section boundaries, which GTK draws as lines.
GObjectPtr<GMenu> submenu_model(const Submenu& submenu) {
    // Items gather in a section until a separator closes it: Cut, separator, Paste gives two
    // sections of one item.
    auto model = GObjectPtr<GMenu>::adopt(g_menu_new());
    auto section = GObjectPtr<GMenu>::adopt(g_menu_new());
    for (const MenuItem& item : submenu.items) {
        if (item.action == MenuAction::Separator) {
            // The model keeps its own reference to the section, so the pointer can move on to a
            // fresh one.
            g_menu_append_section(model.get(), nullptr, G_MENU_MODEL(section.get()));
            section = GObjectPtr<GMenu>::adopt(g_menu_new());
            continue;
        }
        // A disabled submenu disables all its items, whatever their own flag says.
        g_menu_append_item(section.get(), menu_item(item, submenu.enabled && item.enabled).get());
    }
    // The items after the last separator are still waiting here; without separators this is the
    // whole submenu.
    g_menu_append_section(model.get(), nullptr, G_MENU_MODEL(section.get()));
    return model;
}

// The user data is the window, and the configuration is read back from it, so add_window_actions
// must have stored it first.
void show_about(GSimpleAction*, GVariant*, gpointer data) {
    const auto* configuration =
        static_cast<const Configuration*>(g_object_get_data(G_OBJECT(data), "zev-configuration"));
    const std::string title = "About " + configuration->product_name;
    gtk_show_about_dialog(GTK_WINDOW(data), "program-name", configuration->product_name.c_str(),
                          "version", configuration->version.c_str(), "title", title.c_str(),
                          "logo-icon-name", configuration->app_id.c_str(), "comments",
                          std::string(kAboutText).c_str(), nullptr);
}

// The callbacks take the window from their user data, which lets one constant table serve all
// windows. Names here have no "win." prefix; GTK adds it for actions held by an application
// window.
constexpr GActionEntry kWindowActions[] = {
    {"close",
     [](GSimpleAction*, GVariant*, gpointer w) { gtk_window_close(GTK_WINDOW(w)); },
     nullptr,
     nullptr,
     nullptr,
     {}},
    {"minimize",
     [](GSimpleAction*, GVariant*, gpointer w) { gtk_window_minimize(GTK_WINDOW(w)); },
     nullptr,
     nullptr,
     nullptr,
     {}},
    {"maximize",
     [](GSimpleAction*, GVariant*, gpointer w) { gtk_window_maximize(GTK_WINDOW(w)); },
     nullptr,
     nullptr,
     nullptr,
     {}},
    {"about", show_about, nullptr, nullptr, nullptr, {}},
};

// The id is the target set by action_target. Exceptions stop here because they must not unwind
// through GLib's C code, which called this function.
void on_item(GSimpleAction*, GVariant* id, gpointer handler) {
    try {
        (*static_cast<std::function<void(std::string_view)>*>(handler))(
            g_variant_get_string(id, nullptr));
    } catch (...) {
        // The handler's failures are its own; the menu goes on.
    }
}

void on_quit(GSimpleAction*, GVariant*, gpointer handler) {
    (*static_cast<std::function<void()>*>(handler))();
}

}  // namespace

std::string accelerator(std::string_view shortcut) {
    const std::optional<Shortcut> parsed = parse_shortcut(shortcut);
    if (!parsed) return "";
    std::string accel;
    if (parsed->ctrl) accel += "<Control>";
    if (parsed->shift) accel += "<Shift>";
    if (parsed->alt) accel += "<Alt>";
    const std::string& key = parsed->key;
    // GTK writes Shift as a modifier of its own, so a single letter is lowered: "L" with ctrl and
    // shift becomes "<Control><Shift>l". Longer key names stay as parsed.
    accel += key.size() == 1 ? std::string(1, g_ascii_tolower(key[0])) : key;
    return accel;
}

// Examples: "&File" becomes "_File", "Save && Quit" becomes "Save & Quit", and "a_b" becomes
// "a__b", since a lone underscore would mark a mnemonic. An "&" at the very end has nothing to
// mark and is kept as text.
std::string mnemonic_label(std::string_view text) {
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&' && i + 1 < text.size()) {
            c = text[++i];
            if (c != '&') label += '_';
        }
        label += c == '_' ? "__" : std::string(1, c);
    }
    return label;
}

GObjectPtr<GMenuModel> menu_model(const Menu& menu) {
    GMenu* bar = g_menu_new();
    for (const Submenu& submenu : menu.submenus)
        g_menu_append_submenu(bar, submenu.title.c_str(),
                              G_MENU_MODEL(submenu_model(submenu).get()));
    return GObjectPtr<GMenuModel>::adopt(G_MENU_MODEL(bar));
}

// Both functions are kept by address, not copied, so they must live as long as the actions can
// run. The "s" declares the string parameter that on_item reads.
void add_app_actions(GtkApplication* application, std::function<void(std::string_view)>* item,
                     std::function<void()>* quit) {
    const GActionEntry entries[] = {
        {"item", on_item, "s", nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(application), entries, 1, item);
    const GActionEntry quit_entry[] = {{"quit", on_quit, nullptr, nullptr, nullptr, {}}};
    // A second call, because one call hands the same user data to all its entries and quit needs a
    // different function.
    g_action_map_add_action_entries(G_ACTION_MAP(application), quit_entry, 1, quit);
}

void add_window_actions(GtkApplicationWindow* window, const Configuration* configuration) {
    // Stored by address with no destroy function: the configuration stays the caller's and must
    // outlive the window's use of it.
    g_object_set_data(G_OBJECT(window), "zev-configuration",
                      const_cast<Configuration*>(configuration));
    g_action_map_add_action_entries(G_ACTION_MAP(window), kWindowActions,
                                    G_N_ELEMENTS(kWindowActions), window);
    add_edit_actions(window);
}

GObjectPtr<GListModel> menu_shortcuts(const Menu& menu) {
    GListStore* store = g_list_store_new(GTK_TYPE_SHORTCUT);
    for (const Submenu& submenu : menu.submenus) {
        for (const MenuItem& item : submenu.items) {
            const std::string accel = item.shortcut ? accelerator(*item.shortcut) : "";
            // Disabled items get no shortcut, just as menu_item gives them no action.
            if (accel.empty() || !submenu.enabled || !item.enabled) continue;
            // An Edit item may run a different action from the keyboard than from the menu;
            // without one, the menu's action is used.
            const char* edit = edit_shortcut_action(item.action);
            GtkShortcut* shortcut =
                gtk_shortcut_new(gtk_shortcut_trigger_parse_string(accel.c_str()),
                                 gtk_named_action_new(edit ? edit : action_name(item.action)));
            if (GVariant* target = action_target(item))
                gtk_shortcut_set_arguments(shortcut, target);
            g_list_store_append(store, shortcut);
            // The store holds its own reference, so the one from creation is dropped.
            g_object_unref(shortcut);
        }
    }
    return GObjectPtr<GListModel>::adopt(G_LIST_MODEL(store));
}

void add_shortcuts(GtkWidget* window, GListModel* shortcuts) {
    GtkEventController* controller = gtk_shortcut_controller_new_for_model(shortcuts);
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_BUBBLE);
    // The window takes ownership of the controller. Named actions are looked up from this window,
    // so a shared "win." shortcut acts on the window that received the key.
    gtk_widget_add_controller(window, controller);
}

}  // namespace zev::shell::gtk
