/*
 * Fetches the role in a loop of single HTTP exchanges, following redirects itself. Before each
 * exchange the current URL goes through scheme_refusal, which either lets it pass or ends the
 * probe with a failure. An answer is handed to julgar_resposta, and a redirect replaces the URL
 * and starts the next round. One deadline, one stop token and one proxy choice serve the whole
 * chain.
 */
#include "core/probe.hpp"

#include <chrono>

#include "core/curl_handle.hpp"
#include "core/http_errors.hpp"
#include "core/http_exchange.hpp"
#include "core/papel_answer.hpp"
#include "core/probe_url.hpp"
#include "core/proxy_env.hpp"

namespace zev {

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(3);
// The first request is not counted, so at most eleven fetches are made.
constexpr int kMaxRedirects = 10;

PapelOutcome framed(std::string_view description) {
    return {false, nullptr, nao_respondeu(description)};
}

// An "https" URL: the client has no TLS, so a connection that can be made ends there.
PapelOutcome refuse_tls(CURLM* multi, const HopRequest& request) {
    // Each path here ends in a failure, and the connection attempt only decides which one: an
    // unreachable host reports its own error, a reachable one reports that TLS is required.
    const UrlResult plain = plain_address_of(request.url);
    if (!plain.ok) return framed(plain.value);
    HopRequest connect = request;
    connect.url = plain.value;
    connect.connect_only = true;
    const HopResult hop = run_hop(multi, connect);
    if (hop.end == HopEnd::failed) return framed(hop.error);
    return framed(kTlsRequiredText);
}

// Checks the scheme of `url` before anything is sent; nullopt when it may be fetched.
std::optional<PapelOutcome> scheme_refusal(CURLM* multi, const HopRequest& request) {
    const UrlScheme scheme = scheme_of(request.url);
    switch (scheme.kind) {
        case SchemeKind::http:
            break;
        case SchemeKind::https:
            return refuse_tls(multi, request);
        case SchemeKind::other:
            return framed("bad uri: unknown scheme: " + scheme.name);
        case SchemeKind::invalid:
            return framed("bad uri: invalid scheme");
    }
    // Only http URLs get this far, as the other cases have returned.
    const UrlResult checked = check_url(request.url);
    if (!checked.ok) return framed(checked.value);
    return std::nullopt;
}

PapelOutcome probe(std::string_view base, std::stop_token stop) {
    curl::ensure_global_init();
    const ProxyChoice proxy = proxy_from_environment();
    HopRequest request;
    request.url = std::string(base) + "/api/papel";
    // The request holds a pointer to the local choice, which must outlive each exchange in the
    // loop.
    request.proxy = &proxy;
    // An absolute time set once, so redirects use up the same three seconds instead of getting
    // three each.
    request.deadline = std::chrono::steady_clock::now() + kTimeLimit;
    request.stop = stop;
    // Declared before the stop callback and therefore destroyed after it, so the callback cannot
    // wake a handle that is already gone.
    curl::Multi multi(curl_multi_init());
    if (!multi) return framed("io: the HTTP client could not be set up");
    // Wakes the exchange that waits on the network, so that it sees the stop at once.
    const std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
    for (int redirects = 0;; ++redirects) {
        if (auto refusal = scheme_refusal(multi.get(), request)) return std::move(*refusal);
        HopResult hop = run_hop(multi.get(), request);
        switch (hop.end) {
            case HopEnd::answer:
                return julgar_resposta(hop.content_type, std::move(hop.body));
            case HopEnd::failed:
                // A failure while reading the body is passed on as it is, without the sentence
                // that framed puts around others.
                if (hop.in_body) return {false, nullptr, hop.error};
                return framed(hop.error);
            case HopEnd::redirect:
                break;
        }
        // Tested after the exchange, so the tenth redirect is still followed and an eleventh
        // fails.
        if (redirects == kMaxRedirects) return framed(kTooManyRedirectsText);
        // Read against the URL just fetched, not the first one, so relative targets work along the
        // chain.
        const UrlResult next = resolve_location(request.url, hop.location);
        if (!next.ok) return framed(next.value);
        request.url = next.value;
    }
}

}  // namespace

PapelOutcome consultar_papel(std::string_view base, std::stop_token stop) {
    try {
        return probe(base, std::move(stop));
    } catch (const std::exception& error) {
        return framed(std::string("io: ") + error.what());
    } catch (...) {
        return framed("io: unexpected failure");
    }
}

}  // namespace zev
