// The login that a server asks for (HTTP authentication), as the window's own dialog shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zev {

// The realm of a WWW-Authenticate header as text: its bytes when they are valid UTF-8, else
// read as Latin-1 (ISO 8859-1), as older servers send it; control characters are left out.
std::string realm_text(std::string_view bytes);

// The realm's bytes as a server sent them, from the head of its answer (status line and
// header lines): the realm parameter of the first WWW-Authenticate header that has one, quoted
// or not. Nothing when there is none.
std::optional<std::string> realm_in_head(std::string_view head);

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
