/*
 * Finds the realm in the raw head of an HTTP answer, makes its bytes displayable, and words the
 * login dialog. realm_in_head picks the header lines, realm_in_challenge locates the parameter in
 * each, and param_value undoes the quoting. What they return is still raw bytes: realm_text is the
 * step that yields valid UTF-8 without control characters, and login_detail inserts its argument
 * unchanged.
 */
#include "core/login_texts.hpp"

#include "core/utf8.hpp"

namespace zev {

namespace {

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// Appends the code point as one to four UTF-8 bytes: 0xE7 (ç) gives 0xC3 0xA7.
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

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// Header and parameter names ignore case. Only ASCII letters are folded, so the result does not
// depend on the process's locale.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value after "realm=" at `at`: a quoted string (with its escapes undone) or a token.
std::string param_value(std::string_view text, std::size_t at) {
    std::string value;
    if (at < text.size() && text[at] == '"') {
        // A backslash yields the character after it, even a quote. Without a closing quote the
        // value runs to the end of the text.
        for (++at; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] == '\\' && at + 1 < text.size()) ++at;
            value += text[at];
        }
        return value;
    }
    const std::size_t end = text.find_first_of(" \t,", at);
    return std::string(text.substr(at, end == std::string_view::npos ? end : end - at));
}

// Works backwards from each "=": in `Basic realm="ZEV"` the "=" is at 11, the five characters from
// 6 are the name, and the space at 5 shows that the name starts there.
std::optional<std::string> realm_in_challenge(std::string_view challenge) {
    for (std::size_t at = 0; (at = challenge.find('=', at)) != std::string_view::npos; ++at) {
        std::size_t name_end = at;
        while (name_end > 0 && (challenge[name_end - 1] == ' ' || challenge[name_end - 1] == '\t'))
            --name_end;
        if (name_end < 5 || !same_name(challenge.substr(name_end - 5, 5), "realm")) continue;
        // Without this check a longer name that merely ends in "realm" would match.
        if (name_end > 5 && challenge[name_end - 6] != ' ' && challenge[name_end - 6] != ',' &&
            challenge[name_end - 6] != '\t')
            continue;
        std::size_t value = at + 1;
        while (value < challenge.size() && (challenge[value] == ' ' || challenge[value] == '\t'))
            ++value;
        return param_value(challenge, value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> realm_in_head(std::string_view head) {
    for (std::size_t start = 0; start < head.size();) {
        std::size_t end = head.find('\n', start);
        if (end == std::string_view::npos) end = head.size();
        std::string_view line = head.substr(start, end - start);
        // Lines may end in CR LF or in LF alone.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos ||
            !same_name(trimmed(line.substr(0, colon)), "WWW-Authenticate"))
            continue;
        // A challenge without a realm does not end the search; a later header may have one.
        if (auto realm = realm_in_challenge(line.substr(colon + 1))) return realm;
    }
    return std::nullopt;
}

std::string realm_text(std::string_view bytes) {
    std::string text;
    if (utf8::is_valid(bytes)) {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t length = utf8::sequence_length(bytes, at);
            const char32_t c = utf8::decode(bytes, at, length);
            // The original bytes are copied, so only control characters are lost.
            if (!is_control(c)) text.append(bytes.substr(at, length));
            at += length;
        }
        return text;
    }
    for (char byte : bytes) {
        // Where char is signed, a direct conversion would turn 0xE7 into a huge code point; going
        // through unsigned char keeps it at 0xE7.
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
