#include "core/login_texts.hpp"

#include <limits>

#include "core/plain_text.hpp"
#include "core/utf8.hpp"

namespace zev {

namespace {

constexpr std::string_view kReplacement = "\uFFFD";

// Marks that change the direction of the text around them, so that it reads otherwise than
// it is written.
bool turns_text(char32_t c) {
    return c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x061c;
}

std::string without_turning_marks(std::string_view text) {
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8::sequence_length(text, at);
        if (!turns_text(utf8::decode(text, at, length))) kept.append(text.substr(at, length));
        at += length;
    }
    return kept;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string shown_realm(std::string_view engine_realm) {
    const std::string line = one_line(engine_realm, std::numeric_limits<std::size_t>::max());
    if (line.find(kReplacement) != std::string::npos) return {};
    return one_line(trimmed(without_turning_marks(line)), kMaxRealmCharacters);
}

std::string login_heading(std::string_view server) {
    return "Entrar em " + std::string(server);
}

std::string login_detail(std::string_view realm) {
    if (realm.empty()) return "O servidor pede usuário e senha.";
    return "O servidor pede usuário e senha para “" + std::string(realm) + "”.";
}

}  // namespace zev
