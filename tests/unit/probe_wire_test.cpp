// The probe's request on the wire, its proxies, redirects and the addresses it refuses.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#endif

#include <gtest/gtest.h>

#include "core/http_errors.hpp"
#include "core/http_exchange.hpp"
#include "core/probe.hpp"
#include "env_guard.hpp"
#include "scripted_peer.hpp"

namespace zev {
namespace {

using namespace testing;

// The default reply of these tests: a 200 whose JSON body holds the value expect_gc looks for. It
// is built once and copied into each peer that takes it.
const Script kAnswerGc = {send(json_response(R"({"papel":"gc"})"))};

// Builds the complete head of a direct or tunnelled request, byte for byte, so a test that
// compares against it also fails on an additional header, a changed order or a different line end.
// `extra` lands between Host and User-Agent and must bring its own CRLF.
std::string expected_get(const std::string& host, const std::string& extra = "") {
    return "GET /api/papel HTTP/1.1\r\nHost: " + host + "\r\n" + extra +
           "User-Agent: " + user_agent() + "\r\nAccept: */*\r\n\r\n";
}

// The head sent to a proxy. The target appears twice, in the request line and in Host, and has to
// be passed with its port, since nothing here adds one.
std::string expected_connect(const std::string& target, const std::string& extra = "") {
    return "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n" + extra +
           "User-Agent: " + user_agent() + "\r\nProxy-Connection: Keep-Alive\r\n\r\n";
}

// The ASSERT leaves only this helper, not the test that called it. A test that goes on to index
// the recorded requests therefore needs a check of its own.
void expect_gc(const PapelOutcome& outcome) {
    ASSERT_TRUE(outcome.ok) << outcome.erro;
    EXPECT_EQ(outcome.papel, "gc");
}

TEST(ProbeWire, SendsExactlyRequestLineHostUserAgentAndAccept) {
    EnvGuard env;
    ScriptedPeer peer(kAnswerGc);
    expect_gc(consultar_papel(peer.base()));
    // The peer listens on a port picked by the system, so the expected Host can only be put
    // together at run time.
    const std::string port = std::to_string(peer.port());
    EXPECT_EQ(peer.requests(), std::vector<std::string>{expected_get("127.0.0.1:" + port)});
}

TEST(ProbeWire, PathAndQueryOfTheBaseComeBeforeApiPapel) {
    EnvGuard env;
    ScriptedPeer peer(kAnswerGc);
    expect_gc(consultar_papel(peer.base() + "/tela/../x?y=1"));
    // Stops the test before the [0] below would read from an empty vector.
    ASSERT_EQ(peer.requests().size(), 1u);
    // The base is treated as plain text: the dot segments stay unresolved, and the path is
    // appended even behind a query, so here it ends up inside the value of y.
    EXPECT_EQ(request_target(peer.requests()[0]), "/tela/../x?y=1/api/papel");
}

TEST(ProbeWire, UserAndPasswordGoAsBasicAuthorization) {
    EnvGuard env;
    ScriptedPeer peer(kAnswerGc);
    const std::string host = "127.0.0.1:" + std::to_string(peer.port());
    expect_gc(consultar_papel("http://zev:segredo@" + host));
    // The credentials leave the URL for a header of their own; the Host line still holds only
    // address and port.
    EXPECT_EQ(peer.requests(), std::vector<std::string>{expected_get(
                                   host, "Authorization: Basic emV2OnNlZ3JlZG8=\r\n")});
}

TEST(ProbeProxy, TunnelsThroughHttpProxyWithCredentials) {
    EnvGuard env;
    ScriptedPeer peer(kAnswerGc);
    TunnelProxy proxy;
    env.set("HTTP_PROXY", "http://zev:segredo@" + proxy.address());
    const std::string target = "servidor.invalid:" + std::to_string(peer.port());
    expect_gc(consultar_papel("http://" + target));
    EXPECT_EQ(proxy.requests(), std::vector<std::string>{expected_connect(
                                    target, "Proxy-Authorization: Basic emV2OnNlZ3JlZG8=\r\n")});
    // The proxy's credentials belong to the CONNECT alone; the request inside the tunnel must
    // arrive without them.
    EXPECT_EQ(peer.requests(), std::vector<std::string>{expected_get(target)});
}

TEST(ProbeProxy, DefaultPortIsLeftOutOfHostButNotOfConnect) {
    EnvGuard env;
    ScriptedPeer peer(kAnswerGc);
    // The base below names no port, so the CONNECT asks for port 80. The second argument makes the
    // proxy connect to the peer's real port instead.
    TunnelProxy proxy(200, peer.port());
    env.set("http_proxy", proxy.address());  // no scheme: http is assumed
    expect_gc(consultar_papel("http://servidor.invalid"));
    EXPECT_EQ(proxy.requests(), std::vector<std::string>{expected_connect("servidor.invalid:80")});
    EXPECT_EQ(peer.requests(), std::vector<std::string>{expected_get("servidor.invalid")});
}

TEST(ProbeProxy, AllProxyComesBeforeHttpProxyAndInvalidAddressesAreSkipped) {
    EnvGuard env;
    ScriptedPeer peer(kAnswerGc);
    TunnelProxy first;
    TunnelProxy second;
    env.set("ALL_PROXY", "ftp://" + second.address());  // not a proxy scheme
    env.set("all_proxy", first.address());
    env.set("HTTP_PROXY", second.address());
    expect_gc(consultar_papel("http://servidor.invalid:" + std::to_string(peer.port())));
    EXPECT_EQ(first.requests().size(), 1u);
    // The second proxy is named by both ALL_PROXY and HTTP_PROXY. Its empty record shows at once
    // that the ftp entry was passed over and that all_proxy won against HTTP_PROXY.
    EXPECT_TRUE(second.requests().empty());
}

// One environment and the route it must lead to. A null value leaves the variable unset, while ""
// sets it to empty, and the two give different results; `direct` means the proxy sees no request.
struct NoProxyCase {
    const char* name;
    const char* no_proxy_upper;  // nullptr: unset
    const char* no_proxy_lower;
    bool direct;
    const char* not_on_windows = nullptr;  // why Windows cannot have this environment
};

constexpr const char* kOneName = "Windows has one variable for NO_PROXY and no_proxy";
constexpr const char* kNoEmptyValue = "a Windows environment variable cannot be empty";

// The upper-case variable decides as soon as it is set, even when it is empty; the lower-case one
// counts only when the other is unset. The first row also covers a list with a space after its
// comma.
const NoProxyCase kNoProxyCases[] = {
    {"upper_lists_host", "localhost, 127.0.0.1", nullptr, true},
    {"lower_used_when_upper_unset", nullptr, "127.0.0.1", true},
    {"lower_ignored_when_upper_set", "other.host", "127.0.0.1", false, kOneName},
    {"empty_upper_hides_lower", "", "127.0.0.1", false, kNoEmptyValue},
    {"neither_set", nullptr, nullptr, false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NoProxyCase. It makes a failure show the case's name instead of a dump of its bytes.
void PrintTo(const NoProxyCase& c, std::ostream* os) {
    *os << c.name;
}

class NoProxyTest : public ::testing::TestWithParam<NoProxyCase> {};

TEST_P(NoProxyTest, ChoosesDirectOrTunnel) {
    const NoProxyCase& c = GetParam();
#ifdef _WIN32
    if (c.not_on_windows != nullptr) GTEST_SKIP() << c.not_on_windows;
#endif
    EnvGuard env;
    ScriptedPeer peer(kAnswerGc);
    TunnelProxy proxy;
    // A proxy is offered in every case, so the NO_PROXY variables alone decide the route. Both
    // routes end at the same peer and give the same answer; only the proxy's record tells them
    // apart.
    env.set("HTTP_PROXY", proxy.address());
    if (c.no_proxy_upper != nullptr) env.set("NO_PROXY", c.no_proxy_upper);
    if (c.no_proxy_lower != nullptr) env.set("no_proxy", c.no_proxy_lower);
    expect_gc(consultar_papel(peer.base()));
    EXPECT_EQ(proxy.requests().empty(), c.direct);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(ProbeProxy, NoProxyTest, ::testing::ValuesIn(kNoProxyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeProxy, RefusedTunnelIsAnExchangeFailure) {
    EnvGuard env;
    // With a status other than 200 the proxy answers and closes without connecting anywhere, so
    // nothing needs to listen on port 8080.
    TunnelProxy proxy(403);
    env.set("HTTP_PROXY", proxy.address());
    EXPECT_EQ(consultar_papel("http://servidor.invalid:8080").erro,
              nao_respondeu("io: the proxy refused the tunnel (CONNECT answered 403)"));
}

// Redirects /api/papel -> /hop/1 -> ... -> /hop/<length>, which answers; `status` is used
// for every hop.
ScriptedPeer::Responder chain(int length, int status = 302) {
    // Captures by value because the responder runs on the peer's thread long after chain() has
    // returned.
    return [length, status](const std::string& head) {
        const std::string target = request_target(head);
        // Any target outside /hop/ counts as hop 0. A request for /hop/3 gives 3 and is sent on to
        // /hop/4, unless `length` is 3 or less.
        const int hop = target.starts_with("/hop/") ? std::stoi(target.substr(5)) : 0;
        if (hop >= length) return kAnswerGc;
        const std::string location = "Location: /hop/" + std::to_string(hop + 1) + "\r\n";
        return Script{send(response(std::to_string(status) + " Moved", location, ""))};
    };
}

TEST(ProbeRedirects, FollowsTenInEveryRedirectStatus) {
    for (int status : {301, 302, 303, 307, 308}) {
        EnvGuard env;
        ScriptedPeer peer(chain(10, status));
        expect_gc(consultar_papel(peer.base()));
        // Hops 0 to 9 redirect and hop 10 answers: ten redirects make eleven requests.
        EXPECT_EQ(peer.requests().size(), 11u) << status;
    }
}

TEST(ProbeRedirects, EleventhRedirectIsTooMany) {
    EnvGuard env;
    ScriptedPeer peer(chain(11));
    EXPECT_EQ(consultar_papel(peer.base()).erro, nao_respondeu(kTooManyRedirectsText));
    // Hops 0 to 10 all redirect. The eleventh redirect is received but not followed, so /hop/11 is
    // never requested and the count stays at eleven.
    EXPECT_EQ(peer.requests().size(), 11u);
}

TEST(ProbeRedirects, AnswerOfTheOtherServerIsJudgedThere) {
    EnvGuard env;
    ScriptedPeer missing({send(response("404 Not Found", "", ""))});
    ScriptedPeer found(kAnswerGc);
    ScriptedPeer to_missing(
        {send(response("302 Found", "Location: " + missing.base() + "/x\r\n", ""))});
    ScriptedPeer to_found(
        {send(response("307 Temporary", "Location: " + found.base() + "/y\r\n", ""))});
    EXPECT_EQ(consultar_papel(to_missing.base()).erro, nao_respondeu("http status: 404"));
    expect_gc(consultar_papel(to_found.base()));
    // The Location is used as it stands; /api/papel is not appended to it again.
    EXPECT_EQ(request_target(found.requests().at(0)), "/y");
}

// Without a Location there is nowhere to go, so the 302 is taken as the final answer and its body
// is read like that of a 200.
TEST(ProbeRedirects, RedirectStatusWithoutLocationIsAnAnswer) {
    EnvGuard env;
    ScriptedPeer peer({send(response("302 Found", "", R"({"papel":"gc"})"))});
    expect_gc(consultar_papel(peer.base()));
}

TEST(ProbeRedirects, TargetsOutsideHttpAreRefused) {
    EnvGuard env;
    ScriptedPeer plain(kAnswerGc);
    // Points at a port that really listens, so the expected error must come from the scheme and
    // not from a failed connection.
    const std::string tls_target = "https://127.0.0.1:" + std::to_string(plain.port()) + "/";
    ScriptedPeer to_tls({send(response("301 Moved", "Location: " + tls_target + "\r\n", ""))});
    ScriptedPeer to_ftp({send(response("301 Moved", "Location: ftp://servidor/\r\n", ""))});
    EXPECT_EQ(consultar_papel(to_tls.base()).erro, nao_respondeu(kTlsRequiredText));
    EXPECT_EQ(consultar_papel(to_ftp.base()).erro, nao_respondeu("bad uri: unknown scheme: ftp"));
}

TEST(ProbeAddresses, RefusedConnection) {
    EnvGuard env;
    const std::string port = std::to_string(closed_port());
    EXPECT_EQ(consultar_papel("http://127.0.0.1:" + port).erro,
              nao_respondeu("io: Connection refused"));
    // The connection is tried before https is turned down: on a closed port the refusal is
    // reported, while the next test, with a listening port, gets the TLS text.
    EXPECT_EQ(consultar_papel("https://127.0.0.1:" + port).erro,
              nao_respondeu("io: Connection refused"));
}

TEST(ProbeAddresses, HttpsNeverReachesTheAnswer) {
    EnvGuard env;
    ScriptedPeer peer(kAnswerGc);
    EXPECT_EQ(consultar_papel("https://127.0.0.1:" + std::to_string(peer.port())).erro,
              nao_respondeu(kTlsRequiredText));
    // The scheme is matched without regard to case.
    EXPECT_EQ(consultar_papel("HTTPS://127.0.0.1:" + std::to_string(peer.port())).erro,
              nao_respondeu(kTlsRequiredText));
}

TEST(ProbeAddresses, OtherSchemesAndBrokenUrls) {
    EnvGuard env;
    EXPECT_EQ(consultar_papel("ftp://servidor:8080").erro,
              nao_respondeu("bad uri: unknown scheme: ftp"));
    // An empty host, an empty scheme, no scheme at all and a space in the host. Only the start of
    // the message is compared, which leaves the detail after "bad uri: " open.
    for (const char* base : {"http://:8080", "://x", "servidor:8080", "http://a b:8080"}) {
        const PapelOutcome outcome = consultar_papel(base);
        EXPECT_TRUE(outcome.erro.starts_with("O servidor não respondeu (bad uri: ")) << base;
    }
}

// Asks the system's resolver directly whether it reports a missing name as missing, which the test
// below depends on.
bool resolver_answers_no_such_name() {
#ifdef _WIN32
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
#endif
    addrinfo* found = nullptr;
    const int code = getaddrinfo("zev-gc-probe.invalid", nullptr, nullptr, &found);
    if (found != nullptr) freeaddrinfo(found);
    // Only a definite "no such name" counts. A temporary failure without a network, or a resolver
    // that hands out an address for any name, gives another code and the test is skipped.
    return code == EAI_NONAME;
}

TEST(ProbeAddresses, NameWithoutAddressIsHostNotFound) {
    if (!resolver_answers_no_such_name()) GTEST_SKIP() << "the resolver does not answer NXDOMAIN";
    EnvGuard env;
    EXPECT_EQ(consultar_papel("http://zev-gc-probe.invalid:8080").erro,
              nao_respondeu(kHostNotFoundText));
}

}  // namespace
}  // namespace zev
