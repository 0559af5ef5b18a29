// The application menu: its model, the shortcut texts the shell parses, and the menu-event
// handler, which acts on the main window only.
#include <gtest/gtest.h>

#include "core/identity.hpp"
#include "fake_shell.hpp"
#include "host/app_menu.hpp"

namespace {

using namespace zev;
using shell::MenuAction;
using test_shell::FakeApp;

TEST(AppMenu, StandardMenuThenServidorWithItsTwoItems) {
    FakeApp app;
    Result<shell::Menu> built = host::menu(app);
    ASSERT_TRUE(built);
    const auto& submenus = built.value().submenus;
    std::vector<std::string> titles;
    for (const auto& submenu : submenus)
        titles.push_back(submenu.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Window", "Help", "Servidor"}));

    const shell::Submenu& servidor = submenus.back();
    EXPECT_TRUE(servidor.enabled);
    ASSERT_EQ(servidor.items.size(), 2u);  // no separator
    const shell::MenuItem& trocar = servidor.items[0];
    const shell::MenuItem& recarregar = servidor.items[1];
    EXPECT_EQ(trocar.action, MenuAction::Custom);
    EXPECT_EQ(trocar.id, "trocar-servidor");
    EXPECT_EQ(trocar.text, "Trocar de servidor\u2026");
    EXPECT_EQ(trocar.shortcut, "CmdOrCtrl+Shift+L");
    EXPECT_EQ(recarregar.action, MenuAction::Custom);
    EXPECT_EQ(recarregar.id, "recarregar");
    EXPECT_EQ(recarregar.text, "Recarregar a tela");
    EXPECT_EQ(recarregar.shortcut, "CmdOrCtrl+R");
    EXPECT_TRUE(trocar.enabled && recarregar.enabled);

    // Every shortcut of the menu is one the shell can parse; only the app's items are custom.
    for (const auto& submenu : submenus) {
        for (const auto& item : submenu.items) {
            SCOPED_TRACE(item.text);
            EXPECT_TRUE(!item.shortcut || shell::parse_shortcut(*item.shortcut));
            EXPECT_EQ(item.action == MenuAction::Custom, &submenu == &servidor);
        }
    }
}

struct ShortcutCase {
    const char* text;
    std::optional<shell::Shortcut> parsed;
};

const ShortcutCase kShortcuts[] = {
    {"CmdOrCtrl+Shift+L", shell::Shortcut{true, true, false, "L"}},
    {"CmdOrCtrl+R", shell::Shortcut{true, false, false, "R"}},
    {"Alt+F4", shell::Shortcut{false, false, true, "F4"}},
    {"ctrl+z", shell::Shortcut{true, false, false, "Z"}},
    {"Shift+Control+Alt+F24", shell::Shortcut{true, true, true, "F24"}},
    {"CommandOrControl+7", shell::Shortcut{true, false, false, "7"}},
    {"", std::nullopt},
    {"Ctrl+", std::nullopt},
    {"Ctrl+Ctrl+R", std::nullopt},
    {"Super+R", std::nullopt},
    {"Ctrl+F25", std::nullopt},
    {"Ctrl+F0", std::nullopt},
    {"Ctrl+RR", std::nullopt},
    {"Ctrl+Shift", std::nullopt},
    {"Ctrl+\xC3\xA7", std::nullopt},
};

TEST(AppMenu, ShortcutTexts) {
    for (const ShortcutCase& c : kShortcuts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shell::parse_shortcut(c.text), c.parsed);
    }
}

struct EventCase {
    const char* id;
    std::vector<std::string> main_calls;
};

const EventCase kEvents[] = {
    {"recarregar", {"reload"}},
    {"trocar-servidor", {"leave_to zev://localhost/index.html?escolher=1"}},
    {"Recarregar", {}},
    {"trocar-servidor ", {}},
    {"", {}},
    {"close", {}},
};

// A pop-up "jx" (windows[0]) and the main window (windows[1]).
void open_popup_and_main(FakeApp& app) {
    for (std::string_view label : {std::string_view("jx"), kMainLabel}) {
        shell::WindowDescription description;
        description.label = label;
        app.create_window(description);
    }
}

TEST(AppMenu, EventsActOnTheMainWindowOnlyAndNeverRaiseIt) {
    for (const EventCase& c : kEvents) {
        SCOPED_TRACE(c.id);
        FakeApp app;
        open_popup_and_main(app);
        host::on_menu_event(app, c.id);
        EXPECT_EQ(app.windows[1]->calls, c.main_calls);
        EXPECT_TRUE(app.windows[0]->calls.empty());
    }
}

TEST(AppMenu, EventsWithoutAWorkingMainWindowDoNothing) {
    FakeApp app;
    open_popup_and_main(app);
    app.windows[1]->fail = true;  // its web view has gone: the failure is ignored
    host::on_menu_event(app, host::kRecarregar);
    EXPECT_EQ(app.windows[1]->calls.size(), 1u);

    app.windows[1]->open = false;  // closed
    for (std::string_view id : {host::kRecarregar, host::kTrocarServidor})
        host::on_menu_event(app, id);
    EXPECT_EQ(app.windows[1]->calls.size(), 1u);
    EXPECT_TRUE(app.windows[0]->calls.empty());
}

}  // namespace
