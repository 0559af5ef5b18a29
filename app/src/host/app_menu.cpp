/*
 * Adds a "Servidor" submenu to the standard menu and carries out its items on the main window. The
 * item ids tie the two functions together: menu() sets them and on_menu_event() compares against
 * them.
 */
#include "host/app_menu.hpp"

#include <string>

#include "core/identity.hpp"

namespace zev::host {

Result<shell::Menu> menu(shell::App&) {
    shell::Menu menu = shell::standard_menu();
    shell::MenuItem trocar{shell::MenuAction::Custom, std::string(kTrocarServidor),
                           "Trocar de servidor…", true, "CmdOrCtrl+Shift+L"};
    shell::MenuItem recarregar{shell::MenuAction::Custom, std::string(kRecarregar),
                               "Recarregar a tela", true, "CmdOrCtrl+R"};
    menu.submenus.push_back({"Servidor", true, {std::move(trocar), std::move(recarregar)}});
    return menu;
}

void on_menu_event(shell::App& app, std::string_view item_id) {
    shell::WindowRef main = app.window(kMainLabel);
    // Without a main window the event is dropped, as is an id that matches neither item.
    if (!main) return;
    if (item_id == kRecarregar)
        main->reload();
    else if (item_id == kTrocarServidor)
        main->leave_to(std::string(kLocalPage) + "?escolher=1");
}

}  // namespace zev::host
