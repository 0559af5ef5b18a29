// What a permission prompt says: which server asks for what.
#pragma once

#include <string>
#include <string_view>

namespace zev {

enum class Permission {
    notifications,
    geolocation,
    microphone,
    camera,
    microphone_and_camera,
    clipboard
};

// "192.168.1.140:8080"; the port is left out when it is the scheme's own (0), an IPv6
// address is put in brackets.
std::string server_label(std::string_view host, unsigned port);

// "O servidor 192.168.1.140:8080 quer mostrar notificações".
std::string permission_prompt_text(Permission permission, std::string_view server);

// "O servidor 192.168.1.140:8080 tentou abrir 4 janelas".
std::string windows_refused_text(std::string_view server, unsigned count);
// "O servidor 192.168.1.140:8080 quer baixar vários arquivos".
std::string downloads_held_text(std::string_view server);
// A page's notification as the desktop shows it: "192.168.1.140:8080 — Fim do bloco".
std::string notification_title(std::string_view server, std::string_view title);

inline constexpr std::string_view kAllowText = "Permitir";
inline constexpr std::string_view kDenyText = "Bloquear";

}  // namespace zev
