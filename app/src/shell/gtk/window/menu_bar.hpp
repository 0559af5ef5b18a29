// The application menu on GTK: the model every window's menu bar shows, the actions behind
// its items, and the items' shortcuts.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/shell.hpp"

namespace zev::shell::gtk {

// The GTK accelerator of a shortcut text ("<Control><Shift>l"), or "" when it does not parse.
std::string accelerator(std::string_view shortcut);

// The text with its "&" access key as GTK's "_" mnemonic.
std::string mnemonic_label(std::string_view text);

GObjectPtr<GMenuModel> menu_model(const Menu& menu);

// "app.item" (an item of the app's own, by id, to `on_item`) and "app.quit" (to `on_quit`).
void add_app_actions(GtkApplication* application, std::function<void(std::string_view)>* on_item,
                     std::function<void()>* on_quit);

// The items that act on the window whose menu bar was used: close, minimise, maximise, the
// Edit items (edit_items.hpp), and About with the configuration's name and version.
void add_window_actions(GtkApplicationWindow* window, const Configuration* configuration);

// The items' shortcuts, made once and shared by every window.
GObjectPtr<GListModel> menu_shortcuts(const Menu& menu);

// The shortcuts in the bubble phase: a key acts only when the page and the engine's own
// editing have left it alone, so that it acts once and the page sees it first.
void add_shortcuts(GtkWidget* window, GListModel* shortcuts);

}  // namespace zev::shell::gtk
