// The application menu: the shell's standard menu and "Servidor", whose two items act on the
// main window only, whichever window's menu bar or shortcut was used.
#pragma once

#include <string_view>

#include "shell/shell.hpp"

namespace zev::host {

inline constexpr std::string_view kTrocarServidor = "trocar-servidor";
inline constexpr std::string_view kRecarregar = "recarregar";

Result<shell::Menu> menu(shell::App& app);

// Reloads the main window's page, or brings it back to the chooser's list. Does nothing when
// the main window is gone, never raises or focuses it, and ignores failures.
void on_menu_event(shell::App& app, std::string_view item_id);

}  // namespace zev::host
