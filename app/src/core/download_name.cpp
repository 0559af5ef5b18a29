#include "core/download_name.hpp"

namespace zev {

namespace {

constexpr std::size_t kMaxNameBytes = 200;
constexpr std::size_t kMaxExtensionBytes = 16;

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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
    std::string name;
    for (char c : last_component(suggested))
        if (!is_control(static_cast<unsigned char>(c))) name += c;
    name = trimmed(shortened(trimmed(std::move(name)), kMaxNameBytes));
    return name.empty() ? "download" : name;
}

std::string numbered_name(std::string_view name, int n) {
    if (n == 0) return std::string(name);
    const std::size_t dot = name.rfind('.');
    const std::size_t stem = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    return std::string(name.substr(0, stem)) + " (" + std::to_string(n) + ")" +
           std::string(name.substr(stem));
}

}  // namespace zev
