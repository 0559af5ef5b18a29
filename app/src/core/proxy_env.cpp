/*
 * Picks the first usable proxy variable and copies the list of exceptions beside it. Candidates go
 * through valid_proxy_address, which completes the scheme and lets curl parse the result. The
 * lookup is passed in as a function, so the same choice can run on values other than the real
 * environment.
 */
#include "core/proxy_env.hpp"

#include <array>
#include <cstdlib>

#include "core/curl_handle.hpp"

namespace zev {

namespace {

bool is_supported_proxy_scheme(std::string_view scheme) {
    constexpr std::array<std::string_view, 5> kSchemes = {"http", "socks4", "socks4a", "socks5",
                                                          "socks5h"};
    for (std::string_view known : kSchemes) {
        // The match is exact, so an "https" proxy is refused.
        if (scheme == known) return true;
    }
    return false;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return std::nullopt;
    curl::Text owned(raw);
    return std::string(raw);
}

}  // namespace

std::optional<std::string> valid_proxy_address(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string address(text);
    if (address.find("://") == std::string::npos) address.insert(0, "http://");
    curl::Url url(curl_url());
    if (!url) return std::nullopt;
    // The flag leaves the decision about schemes to the list above instead of to curl's build.
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK) {
        return std::nullopt;
    }
    const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    const auto host = url_part(url.get(), CURLUPART_HOST);
    if (!scheme || !is_supported_proxy_scheme(*scheme) || !host || host->empty()) {
        return std::nullopt;
    }
    return address;
}

ProxyChoice proxy_from_environment(const EnvLookup& lookup) {
    ProxyChoice choice;
    constexpr std::array<const char*, 6> kProxyVariables = {
        "ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"};
    for (const char* name : kProxyVariables) {
        const char* value = lookup(name);
        if (value == nullptr) continue;
        if (auto address = valid_proxy_address(value)) {
            choice.proxy = std::move(*address);
            break;
        }
    }
    const char* no_proxy = lookup("NO_PROXY");
    // Unlike the proxy variables, a NO_PROXY that is set but empty hides no_proxy.
    if (no_proxy == nullptr) no_proxy = lookup("no_proxy");
    if (no_proxy != nullptr) choice.no_proxy = no_proxy;
    return choice;
}

ProxyChoice proxy_from_environment() {
    return proxy_from_environment([](const char* name) { return std::getenv(name); });
}

}  // namespace zev
