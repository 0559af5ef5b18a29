/*
 * Makes outside text fit for display: it repairs the UTF-8, removes control characters, limits the
 * length in code points, and separately escapes markup. one_line and plain_lines share cleaned and
 * differ only in whether line breaks survive. None of them escapes markup, so text bound for a
 * markup label also needs escaped_markup, after any cutting, so that no entity is cut in half.
 */
#include "core/plain_text.hpp"

#include "core/utf8.hpp"

namespace zev {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// The byte offset after the first n characters (code points) of valid UTF-8 text.
std::size_t offset_of(std::string_view text, std::size_t n) {
    std::size_t at = 0;
    for (; n > 0 && at < text.size(); --n)
        at += utf8::sequence_length(text, at);
    return at;
}

// At most max characters, the last one "…" when the text was longer.
std::string cut(std::string text, std::size_t max) {
    if (max == 0) return {};
    // With max 3, "abc" is returned whole and "abcd" becomes "ab…", so the ellipsis counts towards
    // the limit.
    if (offset_of(text, max) == text.size()) return text;
    return text.substr(0, offset_of(text, max - 1)) + std::string(kEllipsis);
}

std::string cleaned(std::string_view text, std::size_t max, bool keep_line_breaks) {
    // Must come first: the loop below steps and decodes by whole sequences.
    const std::string valid = utf8::replace_invalid(text, "\uFFFD");
    std::string kept;
    for (std::size_t at = 0; at < valid.size();) {
        const std::size_t length = utf8::sequence_length(valid, at);
        const char32_t c = utf8::decode(valid, at, length);
        const bool line_break = c == '\n' || c == 0x2028 || c == 0x2029;
        if (line_break && keep_line_breaks)
            kept += '\n';
        else if (line_break || c == '\t' || c == '\r')
            kept += ' ';
        else if (!is_control(c))
            kept.append(valid, at, length);
        at += length;
    }
    // Cutting last means that removed characters do not use up the limit.
    return cut(std::move(kept), max);
}

}  // namespace

std::string one_line(std::string_view text, std::size_t max) {
    return cleaned(text, max, false);
}

std::string plain_lines(std::string_view text, std::size_t max) {
    return cleaned(text, max, true);
}

std::string window_title_text(std::string_view title) {
    return one_line(title, kMaxTitleCharacters);
}

std::string escaped_markup(std::string_view text) {
    std::string escaped;
    // Going byte by byte is enough, since these ASCII characters never occur inside a multi-byte
    // UTF-8 sequence. A single pass also keeps the "&" of a new entity from being escaped again.
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace zev
