// Choosing the probe's proxy from the process environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zev {

struct ProxyChoice {
    // Proxy address with its scheme ("http://" put in front when it had none); empty: direct.
    std::string proxy;
    // Comma-separated host names reached directly; empty when none.
    std::string no_proxy;
};

// Reads one environment variable; nullptr when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// The first of ALL_PROXY, all_proxy, HTTPS_PROXY, https_proxy, HTTP_PROXY, http_proxy that is
// set and holds a valid proxy address; NO_PROXY, or no_proxy when NO_PROXY is not set.
ProxyChoice proxy_from_environment(const EnvLookup& lookup);
ProxyChoice proxy_from_environment();

// The address curl is given for `text`, or nothing when `text` is not a usable proxy address:
// schemes http, socks4, socks4a, socks5 and socks5h, a host, an optional port.
std::optional<std::string> valid_proxy_address(std::string_view text);

}  // namespace zev
