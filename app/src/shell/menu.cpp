/*
 * Parses shortcut text and builds the standard menu. parse_shortcut cuts the text at each plus
 * sign and upper-cases the parts; the last must pass is_key, the ones before it set_modifier, and
 * the first misfit ends the parse with nothing. The standard menu carries its shortcuts as
 * unparsed text.
 */
#include "shell/menu.hpp"

#include <algorithm>
#include <cctype>

namespace zev::shell {

namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

// Expects upper-cased text. A lone "F" is a letter key; "F12" is a function key.
bool is_key(const std::string& key) {
    if (key.size() == 1) return std::isalnum(static_cast<unsigned char>(key[0]));
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return false;
    // Has to come before std::stoi, which throws on text such as "FX".
    if (!std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int number = std::stoi(key.substr(1));
    // The test for a leading zero refuses "F05", which would otherwise pass as 5.
    return key[1] != '0' && number >= 1 && number <= 24;
}

// Sets the modifier that `part` names; false when it names none or one already set.
bool set_modifier(Shortcut& shortcut, const std::string& part) {
    bool* flag = nullptr;
    if (part == "CMDORCTRL" || part == "COMMANDORCONTROL" || part == "CTRL" || part == "CONTROL")
        flag = &shortcut.ctrl;
    else if (part == "SHIFT")
        flag = &shortcut.shift;
    else if (part == "ALT")
        flag = &shortcut.alt;
    // Synonyms share a flag, so "Ctrl+Control+A" is refused as a repeat.
    if (!flag || *flag) return false;
    *flag = true;
    return true;
}

MenuItem item(MenuAction action, std::string text, std::optional<std::string> shortcut = {}) {
    return MenuItem{action, "", std::move(text), true, std::move(shortcut)};
}

}  // namespace

std::optional<Shortcut> parse_shortcut(std::string_view text) {
    Shortcut shortcut;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        // "Ctrl+L" gives "CTRL", then "L". For the last part plus is npos, and substr cuts the
        // overlong count at the end of the text. After a trailing plus, start equals the length
        // and the part is empty, which is_key refuses.
        const std::string part = upper(text.substr(start, plus - start));
        if (plus == std::string_view::npos) {
            if (!is_key(part)) return std::nullopt;
            shortcut.key = part;
            return shortcut;
        }
        if (!set_modifier(shortcut, part)) return std::nullopt;
        start = plus + 1;
    }
}

Menu standard_menu() {
    using enum MenuAction;
    return Menu{{
        {"File", true, {item(CloseWindow, "Close", "Alt+F4"), item(Quit, "&Exit")}},
        {"Edit",
         true,
         {item(Undo, "Undo", "Ctrl+Z"), item(Redo, "Redo", "Ctrl+Y"), item(Separator, ""),
          item(Cut, "Cu&t", "Ctrl+X"), item(Copy, "&Copy", "Ctrl+C"),
          item(Paste, "&Paste", "Ctrl+V"), item(SelectAll, "Select &All", "Ctrl+A")}},
        {"Window",
         true,
         {item(Minimize, "&Minimize", "Ctrl+M"), item(Maximize, "Ma&ximize"),
          item(CloseWindow, "Close", "Alt+F4")}},
        {"Help", true, {item(About, "&About")}},
    }};
}

}  // namespace zev::shell
