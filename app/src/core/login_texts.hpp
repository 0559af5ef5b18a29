// The login that a server asks for (HTTP authentication), as the window's own dialog shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zev {

// A realm longer than this is cut, so that the dialog keeps its fields and buttons on screen.
inline constexpr std::size_t kMaxRealmCharacters = 80;

// The realm as the dialog shows it, from the engine's UTF-8 text: one line (line breaks and
// tabs become spaces; controls and the marks that turn text around are left out), without
// spaces around it, at most kMaxRealmCharacters long. A realm whose bytes the engine could
// not read (U+FFFD in it, as with a Latin-1 realm) is not shown at all: "" then.
std::string shown_realm(std::string_view engine_realm);

// "Entrar em 192.168.1.140:8080"
std::string login_heading(std::string_view server);
// "O servidor pede usuário e senha para “Administração”.", or without the realm when the
// server gives none.
std::string login_detail(std::string_view realm);
inline constexpr std::string_view kLoginRetryText = "Usuário ou senha incorretos.";
inline constexpr std::string_view kLoginUserText = "Usuário";
inline constexpr std::string_view kLoginPasswordText = "Senha";
inline constexpr std::string_view kLoginText = "Entrar";

}  // namespace zev
