/*
 * Splits the URL work between a hand-written scheme test and curl's URL parser. scheme_of looks
 * only at the text before the first colon, while the other functions parse into a fresh curl
 * handle and read back what they need. Parse failures become "bad uri: " texts through failure,
 * except in host_of, which returns an empty string.
 */
#include "core/probe_url.hpp"

#include <cctype>

#include "core/curl_handle.hpp"

namespace zev {

namespace {

// Lets curl parse schemes it cannot fetch, so a redirect to one still resolves and scheme_of can
// then name it.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

char lower_ascii(char c) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool is_scheme_char(char c, bool first) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) return true;
    return !first && (std::isdigit(u) || c == '+' || c == '-' || c == '.');
}

UrlResult failure(CURLUcode code) {
    return {false, std::string("bad uri: ") + curl_url_strerror(code)};
}

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, flags) != CURLUE_OK) return std::nullopt;
    // curl allocates the text, and this owner frees it once the copy has been made.
    curl::Text owned(raw);
    return std::string(raw);
}

UrlResult whole_url(CURLU* url) {
    char* raw = nullptr;
    const CURLUcode code = curl_url_get(url, CURLUPART_URL, &raw, 0);
    if (code != CURLUE_OK) return failure(code);
    curl::Text owned(raw);
    return {true, std::string(raw)};
}

// Parses `url` into `parsed`; CURLUE_OK on success.
CURLUcode parse(std::string_view url, curl::Url& parsed) {
    parsed = curl::Url(curl_url());
    if (!parsed) return CURLUE_OUT_OF_MEMORY;
    // The copy supplies the terminating zero that curl needs and a string_view does not promise.
    return curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), kParseFlags);
}

}  // namespace

UrlScheme scheme_of(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    for (std::size_t i = 0; i < colon; ++i) {
        if (!is_scheme_char(url[i], i == 0)) return {};
    }
    UrlScheme scheme{SchemeKind::other, std::string(url.substr(0, colon))};
    std::string lower;
    for (char c : scheme.name)
        lower += lower_ascii(c);
    if (lower == "http") scheme.kind = SchemeKind::http;
    if (lower == "https") scheme.kind = SchemeKind::https;
    return scheme;
}

UrlResult check_url(std::string_view url) {
    curl::Url parsed;
    const CURLUcode code = parse(url, parsed);
    if (code != CURLUE_OK) return failure(code);
    // Returns the text as given, not curl's normalised form.
    return {true, std::string(url)};
}

UrlResult resolve_location(std::string_view current, std::string_view location) {
    curl::Url parsed;
    const std::string target(location);
    CURLUcode code = parse(current, parsed);
    if (code == CURLUE_OK) {
        code = curl_url_set(parsed.get(), CURLUPART_URL, target.c_str(), kParseFlags);
    }
    if (code != CURLUE_OK) return failure(code);
    return whole_url(parsed.get());
}

UrlResult plain_address_of(std::string_view https_url) {
    curl::Url parsed;
    const CURLUcode code = parse(https_url, parsed);
    if (code != CURLUE_OK) return failure(code);
    const auto host = part(parsed.get(), CURLUPART_HOST);
    const auto port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!host || !port) return failure(CURLUE_NO_HOST);
    return {true, "http://" + *host + ":" + *port + "/"};
}

std::string host_of(std::string_view url) {
    curl::Url parsed;
    if (parse(url, parsed) != CURLUE_OK) return {};
    return part(parsed.get(), CURLUPART_HOST).value_or("");
}

}  // namespace zev
