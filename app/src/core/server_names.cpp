/*
 * Looks up and edits a map of nicknames that the caller owns. Both functions search by the origin
 * exactly as given, so the same spelling must be used to store and to find a name.
 */
#include "core/server_names.hpp"

namespace zev {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::string shown_server_name(const ServerNicknames& nicknames, std::string_view origin,
                              std::string_view address) {
    // std::less<> lets the map search with a string_view, without building a string.
    const auto found = nicknames.find(origin);
    return std::string(found != nicknames.end() ? std::string_view(found->second) : address);
}

void remember_nickname(ServerNicknames& nicknames, std::string_view origin,
                       std::string_view nickname) {
    const std::string_view name = trimmed(nickname);
    const auto found = nicknames.find(origin);
    // A blank name removes the entry, so that shown_server_name() falls back to the address.
    if (name.empty()) {
        if (found != nicknames.end()) nicknames.erase(found);
    } else if (found != nicknames.end()) {
        found->second = name;
    } else {
        nicknames.emplace(origin, name);
    }
}

}  // namespace zev
