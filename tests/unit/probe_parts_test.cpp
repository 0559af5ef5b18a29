// The probe's pure parts: proxy choice, schemes and the failure descriptions.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <map>
#include <string>

#include "core/http_errors.hpp"
#include "core/papel_answer.hpp"
#include "core/posix_texts.hpp"
#include "core/probe_url.hpp"
#include "core/proxy_env.hpp"
#include "env_guard.hpp"

namespace zev {
namespace {

// The numbers curl reports for failed socket calls: Winsock's codes on Windows.
#ifdef _WIN32
constexpr long kRefused = WSAECONNREFUSED;
constexpr long kReset = WSAECONNRESET;
constexpr long kTimedOut = WSAETIMEDOUT;
constexpr long kNetUnreachable = WSAENETUNREACH;
constexpr long kHostUnreachable = WSAEHOSTUNREACH;
constexpr long kAborted = WSAECONNABORTED;
#else
// Elsewhere the same names hold errno values, so the tests below can use one table on both
// platforms.
constexpr long kRefused = ECONNREFUSED;
constexpr long kReset = ECONNRESET;
constexpr long kTimedOut = ETIMEDOUT;
constexpr long kNetUnreachable = ENETUNREACH;
constexpr long kHostUnreachable = EHOSTUNREACH;
constexpr long kAborted = ECONNABORTED;
#endif

// An unset variable reads as a null pointer and one set to nothing as an empty string, as with
// getenv. The NO_PROXY rules depend on that difference. The returned pointers refer into env,
// which outlives the call.
ProxyChoice choose(const std::map<std::string, std::string>& env) {
    return proxy_from_environment([&env](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });
}

// Each line pairs two neighbours in the order of preference, the lower one first: ALL_PROXY,
// all_proxy, HTTPS_PROXY, https_proxy, HTTP_PROXY, http_proxy. In the last case the empty value
// and the ftp address are both passed over.
TEST(ProxyChoice, FirstSetAndValidVariableInOrder) {
    EXPECT_EQ(choose({}).proxy, "");
    EXPECT_EQ(choose({{"http_proxy", "p6:1"}, {"HTTP_PROXY", "p5:1"}}).proxy, "http://p5:1");
    EXPECT_EQ(choose({{"HTTP_PROXY", "p5:1"}, {"https_proxy", "p4:1"}}).proxy, "http://p4:1");
    EXPECT_EQ(choose({{"https_proxy", "p4:1"}, {"HTTPS_PROXY", "p3:1"}}).proxy, "http://p3:1");
    EXPECT_EQ(choose({{"HTTPS_PROXY", "p3:1"}, {"all_proxy", "p2:1"}}).proxy, "http://p2:1");
    EXPECT_EQ(choose({{"all_proxy", "p2:1"}, {"ALL_PROXY", "p1:1"}}).proxy, "http://p1:1");
    // Set but not valid: the next one is taken.
    EXPECT_EQ(choose({{"ALL_PROXY", ""}, {"all_proxy", "ftp://x"}, {"HTTP_PROXY", "p5:1"}}).proxy,
              "http://p5:1");
}

// Unlike the proxy variables, an empty NO_PROXY still counts as set and hides the lower-case one.
TEST(ProxyChoice, NoProxyOnlyFallsBackToLowerCaseWhenUnset) {
    EXPECT_EQ(choose({{"no_proxy", "a"}}).no_proxy, "a");
    EXPECT_EQ(choose({{"NO_PROXY", "b"}, {"no_proxy", "a"}}).no_proxy, "b");
    EXPECT_EQ(choose({{"NO_PROXY", ""}, {"no_proxy", "a"}}).no_proxy, "");
}

TEST(ProxyChoice, ValidAddresses) {
    EXPECT_EQ(valid_proxy_address("proxy:3128"), "http://proxy:3128");
    EXPECT_EQ(valid_proxy_address("http://u:p@proxy"), "http://u:p@proxy");
    EXPECT_EQ(valid_proxy_address("socks5h://proxy:1080"), "socks5h://proxy:1080");
    for (const char* bad : {"", "http://", "https://proxy:443", "ftp://proxy", "http://a b"}) {
        EXPECT_FALSE(valid_proxy_address(bad)) << bad;
    }
}

// In "x:8080/api/papel" the text before the colon reads as a scheme named "x", although a host and
// port may have been meant. An empty scheme or one that starts with a digit is invalid, which is
// distinct from well formed but unsupported.
TEST(ProbeUrl, SchemeIsReadBeforeCurlSeesTheUrl) {
    EXPECT_EQ(scheme_of("http://a").kind, SchemeKind::http);
    EXPECT_EQ(scheme_of("HtTp://a").kind, SchemeKind::http);
    EXPECT_EQ(scheme_of("https://a").kind, SchemeKind::https);
    EXPECT_EQ(scheme_of("x:8080/api/papel").name, "x");
    EXPECT_EQ(scheme_of("ftp://a").kind, SchemeKind::other);
    EXPECT_EQ(scheme_of("://a").kind, SchemeKind::invalid);
    EXPECT_EQ(scheme_of("1http://a").kind, SchemeKind::invalid);
}

TEST(ProbeUrl, RedirectTargetsResolveAgainstTheCurrentUrl) {
    // A leading slash replaces the whole path. The relative "z" on the next line replaces only the
    // last segment, so "/x/api/papel" becomes "/x/api/z".
    EXPECT_EQ(resolve_location("http://a:1/x/api/papel", "/y").value, "http://a:1/y");
    EXPECT_EQ(resolve_location("http://a:1/x/api/papel", "z").value, "http://a:1/x/api/z");
    EXPECT_EQ(resolve_location("http://a:1/", "http://b:2/c").value, "http://b:2/c");
    // The result is always http and drops the path, but the port stays that of the original
    // scheme: https without a port gives 443, not 80. Brackets around an IPv6 host are kept.
    EXPECT_EQ(plain_address_of("https://a/x").value, "http://a:443/");
    EXPECT_EQ(plain_address_of("https://[::1]:9/").value, "http://[::1]:9/");
}

// The second argument is the system error number, which has meaning only together with EAI_SYSTEM,
// so the other cases pass 0. A name that does not exist gets a text of its own without the "io: "
// prefix.
TEST(FailureText, LookupFailures) {
    EXPECT_EQ(describe_lookup_failure(EAI_NONAME, 0), "host not found");
    EXPECT_EQ(describe_lookup_failure(EAI_NODATA, 0), "host not found");
    EXPECT_EQ(describe_lookup_failure(EAI_AGAIN, 0), "io: Temporary failure in name resolution");
    EXPECT_EQ(describe_lookup_failure(EAI_FAIL, 0),
              "io: Non-recoverable failure in name resolution");
#ifdef EAI_SYSTEM
    // Here the lookup code says only that a system call failed, so the text comes from the error
    // number.
    EXPECT_EQ(describe_lookup_failure(EAI_SYSTEM, ENETUNREACH), "io: Network is unreachable");
#endif
}

// The texts are glibc's in English wherever the probe runs and whatever the system's language.
TEST(FailureText, SystemErrorsReadAsOnLinux) {
    const std::pair<long, const char*> cases[] = {
        {kRefused, "Connection refused"},       {kReset, "Connection reset by peer"},
        {kTimedOut, "Connection timed out"},    {kNetUnreachable, "Network is unreachable"},
        {kHostUnreachable, "No route to host"}, {kAborted, "Software caused connection abort"},
        {ENOMEM, "Cannot allocate memory"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(system_error_text(number), text) << number;
    EXPECT_EQ(lookup_error_text(EAI_MEMORY), "Memory allocation failure");
}

#ifndef _WIN32
// The app asks for the libraries' texts in Portuguese (LANGUAGE); glibc's stay in English.
TEST(FailureText, StayEnglishWhenTheLibrariesSpeakPortuguese) {
    testing::EnvGuard env;
    env.set("LANGUAGE", "pt_BR");
    // A null locale only queries the current one. The result is copied because a later setlocale
    // call may overwrite the string it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(system_error_text(kRefused), "Connection refused");
    EXPECT_EQ(lookup_error_text(EAI_AGAIN), "Temporary failure in name resolution");
    // The locale is shared by the whole process, so leaving it changed would affect tests that run
    // later.
    std::setlocale(LC_ALL, previous.c_str());
}
#endif

TEST(FailureText, TransferFailures) {
    // The fields are curl's result, the socket error number, the proxy's CONNECT status and curl's
    // message. A socket error number takes precedence, so "Failed to connect" does not appear in
    // the result.
    EXPECT_EQ(describe_failure({CURLE_COULDNT_CONNECT, kRefused, 0, "Failed to connect"}),
              "io: Connection refused");
    EXPECT_EQ(describe_failure({CURLE_COULDNT_RESOLVE_HOST, 0, 0, "Could not resolve"}),
              "host not found");
    EXPECT_EQ(describe_failure({CURLE_OPERATION_TIMEDOUT, 0, 0, ""}), "timeout: global");
    // With no error number or status, curl's own message is used and its first letter is lowered
    // to fit after the prefix.
    EXPECT_EQ(describe_failure({CURLE_WEIRD_SERVER_REPLY, 0, 0, "Weird reply"}),
              "protocol: weird reply");
    // An upper-case word keeps its capital; so does a letter that stands alone.
    EXPECT_EQ(describe_failure({CURLE_RECV_ERROR, 0, 0, "CONNECT response too large"}),
              "protocol: CONNECT response too large");
    EXPECT_EQ(describe_failure({CURLE_WEIRD_SERVER_REPLY, 0, 0, "HTTP/1.1 reply"}),
              "protocol: HTTP/1.1 reply");
    EXPECT_EQ(describe_failure({CURLE_WEIRD_SERVER_REPLY, 0, 0, "A"}), "protocol: A");
    EXPECT_EQ(describe_failure({CURLE_RECV_ERROR, kReset, 0, "Recv failure"}),
              "io: Connection reset by peer");
    // The CONNECT status replaces curl's message, so the text names the proxy and the 407 it
    // answered.
    EXPECT_EQ(describe_failure({CURLE_RECV_ERROR, 0, 407, "CONNECT tunnel failed"}),
              "io: the proxy refused the tunnel (CONNECT answered 407)");
}

TEST(PapelJson, DepthCountsBracketsOutsideStrings) {
    // The object, its array and the inner object make three levels; the brackets inside the string
    // value do not count.
    EXPECT_EQ(json_depth(R"({"a":[1,{"b":"[[[{"}]})"), 3u);
    // The escaped quote does not end the first string, so its brackets stay inside it, while the
    // escaped backslash does let the second string end. The outer array and the two nested ones
    // give 3.
    EXPECT_EQ(json_depth(R"(["\"[[", "\\", [[]]])"), 3u);
    EXPECT_EQ(json_depth("7"), 0u);
}

}  // namespace
}  // namespace zev
