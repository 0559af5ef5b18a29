#include "core/login_texts.hpp"

#include "core/utf8.hpp"

namespace zev {

namespace {

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

}  // namespace

std::string realm_text(std::string_view bytes) {
    std::string text;
    if (utf8::is_valid(bytes)) {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t length = utf8::sequence_length(bytes, at);
            const char32_t c = utf8::decode(bytes, at, length);
            if (!is_control(c)) text.append(bytes.substr(at, length));
            at += length;
        }
        return text;
    }
    for (char byte : bytes) {
        const char32_t c = static_cast<unsigned char>(byte);  // Latin-1 is the first 256
        if (!is_control(c)) append_utf8(text, c);
    }
    return text;
}

std::string login_heading(std::string_view server) {
    return "Entrar em " + std::string(server);
}

std::string login_detail(std::string_view realm) {
    if (realm.empty()) return "O servidor pede usuário e senha.";
    return "O servidor pede usuário e senha para “" + std::string(realm) + "”.";
}

}  // namespace zev
