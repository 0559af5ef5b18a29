// Turning the server address that the operator typed into the base URL that names the server.
#pragma once

#include <string>
#include <string_view>

namespace zev {

// Trims Unicode white space, strips trailing slashes, puts "http://" in front when there is no
// "://" and appends ":8080" when the authority-and-rest part holds no colon. Never fails.
// Bytes that are not well-formed UTF-8 are replaced by U+FFFD, so the result is always UTF-8.
std::string normalizar_endereco(std::string_view endereco);

}  // namespace zev
