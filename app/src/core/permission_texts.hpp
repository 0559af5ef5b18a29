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

inline constexpr std::string_view kAllowText = "Permitir";
inline constexpr std::string_view kDenyText = "Bloquear";

}  // namespace zev
