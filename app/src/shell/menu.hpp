// The application menu as plain data: built once by the menu constructor, shown by every window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zev::shell {

// What an item does. Items of the app's own are `Custom` and reach the menu-event handler with
// their id; the others are the shell's standard items and act by themselves.
enum class MenuAction {
    Custom,
    Separator,
    CloseWindow,
    Quit,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    Minimize,
    Maximize,
    About,
};

struct MenuItem {
    MenuAction action = MenuAction::Custom;
    std::string id;
    std::string text;
    bool enabled = true;
    // Shortcut text such as "CmdOrCtrl+Shift+L"; one the shell cannot parse is dropped.
    std::optional<std::string> shortcut;
};

struct Submenu {
    std::string title;
    bool enabled = true;
    std::vector<MenuItem> items;
};

struct Menu {
    std::vector<Submenu> submenus;
};

}  // namespace zev::shell
