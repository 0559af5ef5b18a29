// URL handling for the probe: the scheme test done before curl sees a URL, redirect targets
// and the plain-TCP address used to test an "https" URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zev {

enum class SchemeKind { http, https, other, invalid };

struct UrlScheme {
    SchemeKind kind = SchemeKind::invalid;
    std::string name;  // as written, for the "unknown scheme" text
};

// The scheme of `url`: the letters before the first ":" when they form a scheme name
// (a letter, then letters, digits, "+", "-" or "."), compared without regard to case.
UrlScheme scheme_of(std::string_view url);

struct UrlResult {
    bool ok = false;
    std::string value;  // the URL when ok, the failure description otherwise
};

// Checks that curl can use `url` as it stands; the failure starts with "bad uri: ".
UrlResult check_url(std::string_view url);

// The absolute URL that `location` names, read relative to `current`.
UrlResult resolve_location(std::string_view current, std::string_view location);

// "http://host:port/" for an "https" URL, the port being the URL's or 443, so that a plain
// connection to the same place can be attempted.
UrlResult plain_address_of(std::string_view https_url);

// The host part of `url` (empty when it has none).
std::string host_of(std::string_view url);

}  // namespace zev
