// The application menu as plain data: built once by the menu constructor, shown by every window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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
    // "&" marks the access key ("Cu&t"); "&&" is a plain "&".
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

// A parsed shortcut text: modifiers joined by "+" before one key ("CmdOrCtrl+Shift+L").
struct Shortcut {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    // An upper-case letter, a digit, or "F1" to "F24".
    std::string key;
    bool operator==(const Shortcut&) const = default;
};

// Accepts the modifiers "CmdOrCtrl", "CommandOrControl", "Ctrl", "Control", "Shift" and "Alt",
// in any order and case; nothing for a text with no key, an unknown part, or a repeat.
std::optional<Shortcut> parse_shortcut(std::string_view text);

// The shell's standard menu: "File", "Edit", "Window" and "Help".
Menu standard_menu();

}  // namespace zev::shell
