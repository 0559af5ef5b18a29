// The probe against scripted loopback peers: ordinary answers, hostile peers, limits, phases.
#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "core/http_errors.hpp"
#include "core/http_exchange.hpp"
#include "core/probe.hpp"
#include "env_guard.hpp"
#include "scripted_peer.hpp"

namespace zev {
namespace {

using namespace testing;

// What a probe must end in: success with `text` as papel.dump(), or exactly the failure
// text, or a failure text that starts with `text`.
struct Expect {
    // The prefix kind serves failures whose closing words depend on the HTTP library or the
    // system.
    enum class Kind { papel, erro, erro_prefix } kind;
    std::string text;
};
// These small builders let a table row read as its expected result.
Expect papel(std::string dump) {
    return {Expect::Kind::papel, std::move(dump)};
}
Expect erro(std::string text) {
    return {Expect::Kind::erro, std::move(text)};
}
Expect erro_prefix(std::string text) {
    return {Expect::Kind::erro_prefix, std::move(text)};
}
Expect not_zev() {
    return erro(kNaoServidorZev);
}
// For failures before the body is being read, which the probe wraps in its "did not respond"
// sentence. Failures while reading the body carry the bare description and use erro instead.
Expect framed(const std::string& description) {
    return erro(nao_respondeu(description));
}

// This must stay above the probe's own time limit, because several peers below are ended only by
// that limit.
constexpr auto kDidNotHang = std::chrono::seconds(6);

// A failed ASSERT returns from this function only, so the calling test goes on. It also requires
// the function to return void.
void expect_outcome(const PapelOutcome& outcome, const Expect& expect) {
    switch (expect.kind) {
        case Expect::Kind::papel:
            ASSERT_TRUE(outcome.ok) << outcome.erro;
            EXPECT_EQ(outcome.papel.dump(), expect.text);
            break;
        case Expect::Kind::erro:
            ASSERT_FALSE(outcome.ok) << outcome.papel.dump();
            EXPECT_EQ(outcome.erro, expect.text);
            break;
        case Expect::Kind::erro_prefix:
            ASSERT_FALSE(outcome.ok) << outcome.papel.dump();
            EXPECT_TRUE(outcome.erro.starts_with(expect.text)) << outcome.erro;
            break;
    }
}

// The time is checked after the probe returns, so a slow probe is reported but an endless one is
// not interrupted. EXPECT is used because ASSERT cannot be used in a function that returns a
// value.
PapelOutcome probe_timed(const std::string& base) {
    const auto start = std::chrono::steady_clock::now();
    PapelOutcome outcome = consultar_papel(base);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kDidNotHang);
    return outcome;
}

struct PeerCase {
    const char* name;
    Script script;
    Expect expect;
};

// The object itself is one level, so depth 512 needs 511 pairs of brackets. A depth of 0 would
// wrap around in the subtraction.
std::string nested_papel(std::size_t depth) {
    return R"({"papel":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// Trailing spaces are legal JSON white space, so the body grows without changing its value. The
// size must be at least the 14 bytes of the object, or the unsigned subtraction wraps.
std::string padded_papel(std::size_t size) {
    std::string body = R"({"papel":"gc"})";
    return body + std::string(size - body.size(), ' ');
}

// A 200 answer whose header block, status line and closing blank line included, is `size`.
std::string header_block_of(std::size_t size) {
    const std::string body = R"({"papel":"gc"})";
    const std::string start =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nX-Fill: ";
    // The fill takes what remains after the fixed start and the four closing bytes; the body is
    // not counted. A size smaller than those parts would wrap around.
    const std::size_t fill = size - start.size() - std::string("\r\n\r\n").size();
    return start + std::string(fill, 'a') + "\r\n\r\n" + body;
}

// Each line is 1010 bytes long, so the 70 used below come to 70,700 bytes: the block is too big
// although no single line is extreme.
std::string many_headers(std::size_t lines) {
    std::string headers;
    for (std::size_t i = 0; i < lines; ++i)
        headers += "X-Fill: " + std::string(1000, 'a') + "\r\n";
    return headers;
}

// `count` "100 Continue" blocks, `interval` apart, and never a final one.
Script interim_blocks(int count, std::chrono::milliseconds interval) {
    // With 200 blocks at 20 ms the script lasts about 4 seconds. Data keeps arriving all that
    // time, so the case needs a limit on the whole probe and not only on silence.
    Script script;
    for (int i = 0; i < count; ++i) {
        script.push_back(send("HTTP/1.1 100 Continue\r\n\r\n"));
        script.push_back(wait(interval));
    }
    return script;
}

// The closing blank line is left out so that a case can add headers, or send this alone to break
// off inside the block. It must be defined before the table, which reads it during static
// initialisation in order of definition.
const std::string kHead200 = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

// Limits are tested in pairs, at the limit and one past it: depth 512 and 513, body and header
// block likewise. In chunked_body the sizes 5 and 9 split the object in the middle of its key. In
// nul_after_object the explicit length 16 covers the 14-byte object, the NUL and the "x"; without
// it the string would end at the NUL. In the text/plain case each of the two bad bytes becomes one
// "?", while the same kind of byte under a JSON type is an error.
const PeerCase kPeerCases[] = {
    // Answers that count.
    {"papel_gc", {send(json_response(R"({"papel":"gc"})"))}, papel(R"("gc")")},
    {"other_members_ignored",
     {send(json_response(R"({"id":1,"papel":"playout","x":[1]})"))},
     papel(R"("playout")")},
    {"papel_null", {send(json_response(R"({"papel":null})"))}, papel("null")},
    {"papel_number", {send(json_response(R"({"papel":7})"))}, papel("7")},
    {"papel_object_keeps_order",
     {send(json_response(R"({"papel":{"z":1,"a":[true,false]}})"))},
     papel(R"({"z":1,"a":[true,false]})")},
    {"white_space_around", {send(json_response(" \r\n\t{\"papel\":\"gc\"} \n"))}, papel(R"("gc")")},
    {"status_203_is_an_answer",
     {send(response("203 Non-Authoritative", "", R"({"papel":"gc"})"))},
     papel(R"("gc")")},
    {"interim_100_then_answer",
     {send("HTTP/1.1 100 Continue\r\n\r\n" + json_response(R"({"papel":"gc"})"))},
     papel(R"("gc")")},
    {"chunked_body",
     {send(kHead200 +
           "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"pap\r\n9\r\nel\":\"gc\"}\r\n0\r\n\r\n")},
     papel(R"("gc")")},
    {"text_type_replaces_bad_bytes",
     {send(response("200 OK", "Content-Type: text/plain; charset=utf-8\r\n",
                    "{\"papel\":\"g\xFF\xFE"
                    "c\"}"))},
     papel(R"("g??c")")},
    {"depth_512_is_read",
     {send(json_response(nested_papel(512)))},
     papel(std::string(511, '[') + std::string(511, ']'))},
    {"body_at_limit", {send(json_response(padded_papel(kBodyLimit)))}, papel(R"("gc")")},
    {"header_block_at_limit", {send(header_block_of(kHeaderBlockLimit))}, papel(R"("gc")")},
    // Answers from something that is not a ZEV server.
    {"capital_p", {send(json_response(R"({"Papel":"gc"})"))}, not_zev()},
    {"empty_array", {send(json_response("[]"))}, not_zev()},
    {"bare_text", {send(json_response(R"("gc")"))}, not_zev()},
    {"empty_body", {send(json_response(""))}, not_zev()},
    {"text_after_object", {send(json_response(R"({"papel":"gc"} x)"))}, not_zev()},
    {"two_values", {send(json_response(R"({"papel":"gc"}{})"))}, not_zev()},
    {"status_204", {send("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")}, not_zev()},
    {"html_page",
     {send(response("200 OK", "Content-Type: text/html\r\n", "<html><body>oi</body></html>"))},
     not_zev()},
    {"byte_order_mark", {send(json_response("\xEF\xBB\xBF{\"papel\":\"gc\"}"))}, not_zev()},
    {"nul_after_object",
     {send(json_response(std::string("{\"papel\":\"gc\"}\0x", 16)))},
     not_zev()},
    {"depth_513", {send(json_response(nested_papel(513)))}, not_zev()},
    {"depth_100000", {send(json_response(std::string(100000, '[')))}, not_zev()},
    // Refused statuses.
    {"status_400",
     {send(response("400 Bad Request", "", R"({"papel":"gc"})"))},
     framed("http status: 400")},
    {"status_404", {send(response("404 Not Found", "", "nada"))}, framed("http status: 404")},
    {"status_500",
     {send(response("500 Internal Server Error", "", ""))},
     framed("http status: 500")},
    {"status_599", {send(response("599 Whatever", "", ""))}, framed("http status: 599")},
    // Limits.
    {"header_block_over_limit",
     {send(header_block_of(kHeaderBlockLimit + 1))},
     framed(header_too_big_text())},
    {"many_header_lines",
     {send(kHead200 + many_headers(70) + "\r\n")},
     framed(header_too_big_text())},
    {"one_giant_header_line",
     {send(kHead200 + "X-Giant: " + std::string(300000, 'a') + "\r\n\r\n")},
     framed(header_too_big_text())},
    {"body_over_limit",
     {send(json_response(padded_papel(kBodyLimit + 1)))},
     erro(body_too_big_text())},
    {"endless_body_over_limit",
     {send("HTTP/1.1 200 OK\r\n\r\n" + std::string(kBodyLimit + 4096, ' ')), stall()},
     erro(body_too_big_text())},
    // Malformed UTF-8 outside text/ media types.
    {"json_type_bad_utf8",
     {send(json_response("{\"papel\":\"g\xFF\"}"))},
     erro("io: stream did not contain valid UTF-8")},
    {"no_type_bad_utf8",
     {send(response("200 OK", "", "{\"papel\":\"g\xC3\"}"))},
     erro("io: stream did not contain valid UTF-8")},
    // Broken and hostile peers.
    {"closes_without_reply", {}, erro_prefix("O servidor não respondeu (")},
    {"not_http", {send("garbage\r\n\r\n")}, erro_prefix("O servidor não respondeu (protocol: ")},
    {"closes_inside_header_block",
     {send(kHead200)},
     erro_prefix("O servidor não respondeu (protocol: ")},
    {"short_body",
     {send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"papel\"")},
     erro_prefix("io: ")},
    {"silent", {stall()}, framed(kTimeoutText)},
    {"drips_headers",
     Script{send("HTTP/1.1 200 OK\r\n")} + drip("X-Slow: " + std::string(150, 'a'), 30ms),
     framed(kTimeoutText)},
    {"endless_interim_blocks", interim_blocks(200, 20ms), framed(kTimeoutText)},
    {"stalls_in_body",
     {send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"pa"), stall()},
     erro(kTimeoutText)},
    {"drips_body",
     Script{send("HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n")} +
         drip(std::string(200, ' '), 30ms),
     erro(kTimeoutText)},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PeerCase. It prints the case name in place of the raw bytes of the struct.
void PrintTo(const PeerCase& c, std::ostream* os) {
    *os << c.name;
}

class PeerTest : public ::testing::TestWithParam<PeerCase> {};

// Each case gets a fresh peer on its own address, and the outcome is checked for both its content
// and its duration.
TEST_P(PeerTest, EndsAsExpected) {
    EnvGuard env;
    ScriptedPeer peer(GetParam().script);
    expect_outcome(probe_timed(peer.base()), GetParam().expect);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Probe, PeerTest, ::testing::ValuesIn(kPeerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop ends a probe that waits on a peer sending nothing, and a probe stopped beforehand
// sends nothing at all.
TEST(Probe, AStopEndsTheProbeAtOnce) {
    EnvGuard env;
    ScriptedPeer peer({stall()});
    std::stop_source stop;
    // The delay gives the probe time to connect and start waiting, so the stop arrives in the
    // middle of the exchange.
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const PapelOutcome outcome = consultar_papel(peer.base(), stop.get_token());
    const auto took = std::chrono::steady_clock::now() - start;
    // The thread refers to stop and must be joined before leaving the scope, since destroying a
    // joinable std::thread ends the program.
    stopper.join();
    EXPECT_EQ(outcome.erro, nao_respondeu(kAbandonedText));
    EXPECT_LT(took, 2s) << "the probe ran on to its time limit";

    // The second half uses a token that is already stopped. The text is the same as before, so
    // only the empty request list proves that nothing was sent.
    ScriptedPeer untouched({stall()});
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(consultar_papel(untouched.base(), stopped.get_token()).erro,
              nao_respondeu(kAbandonedText));
    EXPECT_TRUE(untouched.requests().empty());
}

}  // namespace
}  // namespace zev
