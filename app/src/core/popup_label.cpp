/*
 * Turns an address into a window label in two steps: url_path cuts the path out, and popup_label
 * reduces it to ASCII letters, digits and dashes.
 */
#include "core/popup_label.hpp"

#include "core/utf8.hpp"

namespace zev {

namespace {

bool is_ascii_alnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Bytes of the character at text[at]: a whole UTF-8 sequence, or one byte that starts none.
std::size_t character_length(std::string_view text, std::size_t at) {
    // A length of 0 becomes 1, so that the loop in popup_label moves on past a stray byte.
    const std::size_t length = utf8::sequence_length(text, at);
    return length ? length : 1;
}

}  // namespace

std::string url_path(std::string_view url) {
    const std::size_t colon = url.find(':');
    std::string_view rest = colon == std::string_view::npos ? url : url.substr(colon + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!rest.starts_with("//")) return std::string(rest);
    const std::size_t slash = rest.find('/', 2);
    return slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
}

std::string popup_label(std::string_view path) {
    std::string dashed;
    // Steps by whole characters: "/jogo/é1" becomes "-jogo--1", then "jjogo--1" after trimming.
    for (std::size_t at = 0; at < path.size(); at += character_length(path, at))
        dashed += is_ascii_alnum(path[at]) ? path[at] : '-';
    const std::size_t first = dashed.find_first_not_of('-');
    // A path such as "/" leaves only dashes, and an empty path leaves nothing.
    if (first == std::string::npos) return "j";
    return "j" + dashed.substr(first, dashed.find_last_not_of('-') - first + 1);
}

}  // namespace zev
