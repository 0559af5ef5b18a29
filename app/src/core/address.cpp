#include "core/address.hpp"

#include "core/utf8.hpp"

namespace zev {

namespace {

constexpr std::string_view kDefaultScheme = "http://";
constexpr std::string_view kDefaultPort = ":8080";
constexpr std::string_view kSeparator = "://";

// The Unicode White_Space property, and nothing else.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// `text` is well-formed UTF-8 here.
std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = utf8::sequence_length(text, begin);
        if (!is_white_space(utf8::decode(text, begin, length))) break;
        // Well-formed text never yields a zero length, so this loop moves on each time.
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte: a final U+3000 is E3 80
        // 80, so `start` moves back two.
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        if (!is_white_space(utf8::decode(text, start, end - start))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

std::string normalizar_endereco(std::string_view endereco) {
    // Must outlive `text`, which is a view into it.
    const std::string clean = utf8::replace_invalid(endereco, "\xEF\xBF\xBD");
    std::string_view text = trim(clean);
    while (!text.empty() && text.back() == '/')
        text.remove_suffix(1);

    std::string base;
    if (text.find(kSeparator) == std::string_view::npos) base = kDefaultScheme;
    base += text;

    const std::size_t after_scheme = base.find(kSeparator) + kSeparator.size();
    const std::size_t next = base.find(kSeparator, after_scheme);
    const std::string_view authority = std::string_view(base).substr(
        after_scheme, next == std::string::npos ? std::string_view::npos : next - after_scheme);
    if (authority.find(':') == std::string_view::npos) base += kDefaultPort;
    return base;
}

}  // namespace zev
