#include "core/download_name.hpp"

#include "core/utf8.hpp"

namespace zev {

namespace {

constexpr std::size_t kMaxNameBytes = 200;
constexpr std::size_t kMaxExtensionBytes = 16;
constexpr int kMaxNumber = 9999;

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters that draw nothing: format and bidirectional controls, joiners, variation
// selectors, the byte order mark, tags, and C1 controls. "foto\u202Egpj.exe" would show as
// "fotoexe.jpg".
bool is_invisible(char32_t c) {
    return (c >= 0x80 && c <= 0x9f) || c == 0xad || c == 0x34f || c == 0x61c || c == 0x115f ||
           c == 0x1160 || c == 0x17b4 || c == 0x17b5 || (c >= 0x180b && c <= 0x180f) ||
           (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2060 && c <= 0x206f) || c == 0x3164 || (c >= 0xfe00 && c <= 0xfe0f) ||
           c == 0xfeff || c == 0xffa0 || (c >= 0xfff9 && c <= 0xfffb) ||
           (c >= 0xe0000 && c <= 0xe0fff);
}

// Spaces other than the plain one: no-break, typographic, ideographic, line and paragraph
// separators, the blank braille pattern.
bool is_space_like(char32_t c) {
    return c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 ||
           c == 0x202f || c == 0x205f || c == 0x3000 || c == 0x2800;
}

// Without control bytes and invisible characters, with one plain space for every run of
// spaces of any kind. Bytes that are not UTF-8 are kept as they are.
std::string visible(std::string_view name) {
    std::string kept;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = utf8::sequence_length(name, at);
        const std::size_t step = length ? length : 1;
        const char32_t c = length ? utf8::decode(name, at, length) : 0xfffd;
        const bool space = c == ' ' || is_space_like(c);
        if (space && (kept.empty() || kept.back() != ' '))
            kept += ' ';
        else if (!space && !is_invisible(c) && !is_control(static_cast<unsigned char>(name[at])))
            kept.append(name.substr(at, step));
        at += step;
    }
    return kept;
}

std::string_view last_component(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Cuts at most max bytes without splitting a UTF-8 sequence.
std::string truncated(std::string name, std::size_t max) {
    if (name.size() <= max) return name;
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
    return name;
}

std::string trimmed(std::string name) {
    const std::size_t first = name.find_first_not_of(". ");
    if (first == std::string::npos) return "";
    const std::size_t last = name.find_last_not_of(". ");
    return name.substr(first, last - first + 1);
}

// The name's extension with its dot (".csv"), when it looks like one: 1 to 16 ASCII letters
// and digits after the last dot, which is not the first byte. Empty otherwise.
std::string_view extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > kMaxExtensionBytes) return {};
    for (char c : ext)
        if (!is_ascii_alnum(c)) return {};
    return name.substr(dot);
}

// "relatorio.pdf .exe" shows its real extension: no space right before it.
std::string without_space_before_extension(std::string name) {
    const std::size_t dot = name.size() - extension(name).size();
    if (dot == name.size()) return name;
    std::size_t stem = dot;
    while (stem > 0 && name[stem - 1] == ' ')
        --stem;
    return stem == 0 ? name : name.erase(stem, dot - stem);
}

// At most max bytes; a name that is too long loses the end of its stem, not its extension.
std::string shortened(std::string name, std::size_t max) {
    if (name.size() <= max) return name;
    const std::string ext(extension(name));
    std::string stem = truncated(name.substr(0, name.size() - ext.size()), max - ext.size());
    stem.erase(stem.find_last_not_of(". ") + 1);
    return stem + ext;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    std::string name = without_space_before_extension(trimmed(visible(last_component(suggested))));
    name = trimmed(shortened(std::move(name), kMaxNameBytes));
    return name.empty() ? "download" : name;
}

std::string numbered_name(std::string_view name, int n) {
    if (n == 0) return std::string(name);
    const std::size_t dot = name.rfind('.');
    const std::size_t stem = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    return std::string(name.substr(0, stem)) + " (" + std::to_string(n) + ")" +
           std::string(name.substr(stem));
}

std::optional<std::string> first_free_name(std::string_view name,
                                           const std::function<bool(const std::string&)>& taken) {
    for (int n = 0; n <= kMaxNumber; ++n)
        if (std::string candidate = numbered_name(name, n); !taken(candidate)) return candidate;
    return std::nullopt;
}

}  // namespace zev
