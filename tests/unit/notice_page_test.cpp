/*
 * Checks the pages shown in place of a screen that failed to load or stopped responding.
 * failure_notice(), crash_notice() and shared_end_notice() choose the texts, button and countdown,
 * and notice_page() writes them as JSON into a template's script. Most tests look at the notice
 * itself; the last ones build a page and check the data or text inside it.
 */
#include "core/notice_page.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/embedded_files.hpp"

namespace {

// The null keeps the script valid before the data is filled in, and has to be replaced along with
// the marker.
constexpr std::string_view kTemplate = "<script>const dados = /*DADOS*/null;</script>";

// The data that the page receives, read back from the built page.
nlohmann::json data_of(const std::string& page) {
    const std::string start = "const dados = ";
    const auto from = page.find(start) + start.size();
    // Parsing fails if anything but one JSON value stands before the closing tag, so a null left
    // behind the data would be noticed. The search runs from the end because the data may contain
    // similar text.
    return nlohmann::json::parse(page.substr(from, page.rfind(";</script>") - from));
}

TEST(RetryDelay, GrowsFromAFewSecondsAndStaysAtThirty) {
    const int expected[] = {3, 5, 10, 20, 30, 30, 30};
    for (int attempt = 0; attempt < 7; ++attempt)
        EXPECT_EQ(zev::retry_delay_seconds(attempt), expected[attempt]) << attempt;
    // Attempts past the table stay at its last value, and a negative one counts as the first.
    EXPECT_EQ(zev::retry_delay_seconds(1000), 30);
    EXPECT_EQ(zev::retry_delay_seconds(-1), 3);
}

TEST(FailureNotice, TitlesSayWhatHappened) {
    const struct {
        zev::LoadFailure failure;
        const char* title;
    } cases[] = {
        {zev::LoadFailure::Refused, "ZEV — Servidor fora do ar"},
        {zev::LoadFailure::NameNotFound, "ZEV — Servidor não encontrado"},
        {zev::LoadFailure::Unreachable, "ZEV — Servidor inalcançável"},
        {zev::LoadFailure::NoResponse, "ZEV — Servidor sem resposta"},
        {zev::LoadFailure::Tls, "ZEV — Conexão não segura"},
        {zev::LoadFailure::Other, "ZEV — A tela não abriu"},
    };
    for (const auto& c : cases) {
        const auto notice = zev::failure_notice(c.failure, "http://srv:8080/", 0, true);
        EXPECT_EQ(notice.title, c.title);
        EXPECT_FALSE(notice.reason.empty());
        EXPECT_EQ(notice.address, "http://srv:8080/");
        EXPECT_EQ(notice.button, "Tentar de novo");
    }
}

TEST(FailureNotice, NoResponseStatesTheLimit) {
    const auto notice = zev::failure_notice(zev::LoadFailure::NoResponse, "http://a/", 0, true);
    // Built from the constant, so the sentence cannot name another limit than the one in use.
    EXPECT_NE(notice.reason.find(std::to_string(zev::kNoResponseSeconds) + " segundos"),
              std::string::npos);
}

TEST(FailureNotice, RetriesByItselfExceptForACertificate) {
    const auto refused = zev::failure_notice(zev::LoadFailure::Refused, "http://a/", 2, true);
    // Attempt 2 is the third entry of the retry delays: 3, 5, 10.
    EXPECT_EQ(refused.countdown, 10);
    const auto tls = zev::failure_notice(zev::LoadFailure::Tls, "https://a/", 0, true);
    EXPECT_FALSE(tls.countdown);
}

TEST(FailureNotice, OnlyTheMainWindowOffersTheChooser) {
    EXPECT_TRUE(zev::failure_notice(zev::LoadFailure::Refused, "http://a/", 0, true).offer_chooser);
    EXPECT_FALSE(
        zev::failure_notice(zev::LoadFailure::Refused, "http://a/", 0, false).offer_chooser);
}

TEST(Notices, GoBackOnlyToWebAddressesAndTheChooser) {
    // Two of these share the chooser's scheme, and one even begins with its host name, so neither
    // scheme nor prefix is enough to accept an address.
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "zev://aviso/",
                                "data:text/html,x", "zev://localhost.evil/", ""}) {
        // With a web address the same arguments give a button and a countdown of 3, so their
        // absence here is due to the address.
        const auto failure = zev::failure_notice(zev::LoadFailure::Refused, address, 0, true);
        EXPECT_TRUE(failure.button.empty()) << address;
        EXPECT_FALSE(failure.countdown) << address;
        const auto crash = zev::crash_notice(address, true);
        EXPECT_TRUE(crash.button.empty()) << address;
        EXPECT_FALSE(crash.countdown) << address;
    }
    for (const char* address :
         {"http://10.0.0.5:8080/", "https://srv/tela", "zev://localhost/index.html"})
        EXPECT_TRUE(zev::can_return_to(address)) << address;
}

TEST(CrashNotice, ReloadsByItselfOnlyWhenAsked) {
    const auto first = zev::crash_notice("http://a/", true);
    EXPECT_EQ(first.title, "ZEV — A tela parou de responder");
    EXPECT_EQ(first.button, "Recarregar");
    EXPECT_TRUE(first.countdown);
    const auto again = zev::crash_notice("http://a/", false);
    EXPECT_EQ(again.button, "Recarregar");
    EXPECT_FALSE(again.countdown);
}

TEST(SharedEndNotice, WaitsForTheOperator) {
    // Takes no flag for reloading: even an address that can be returned to gets a button without a
    // countdown.
    const auto notice = zev::shared_end_notice("http://a/painel");
    EXPECT_EQ(notice.title, "ZEV — A tela parou de responder");
    EXPECT_EQ(notice.button, "Recarregar");
    EXPECT_FALSE(notice.countdown);
    EXPECT_TRUE(zev::shared_end_notice("about:blank").button.empty());
}

TEST(NoticePage, CarriesTheTextsAsDataThatCannotCloseTheScript) {
    // The last three bytes are U+2028, a line separator that older JavaScript does not accept
    // inside a string literal.
    const std::string address = "http://a/</script><script>alert(1)</script>&\xE2\x80\xA8";
    const auto notice = zev::failure_notice(zev::LoadFailure::Refused, address, 0, true);
    const std::string page = zev::notice_page(kTemplate, notice);
    // The template's own closing tag is the end of the page, with nothing after it, so a match
    // could come just from the address.
    EXPECT_EQ(page.find("</script><"), std::string::npos);
    EXPECT_EQ(page.find('&'), std::string::npos);
    const auto data = data_of(page);
    // The escaping must be undone by parsing: the page's script gets the address exactly as it
    // was.
    EXPECT_EQ(data["endereco"], address);
    EXPECT_EQ(data["titulo"], "ZEV — Servidor fora do ar");
    EXPECT_EQ(data["espera"], 3);
    EXPECT_EQ(data["escolha"], "zev://localhost/index.html?escolher=1");
    EXPECT_EQ(data["papel"], "gc");
}

TEST(NoticePage, ToleratesAnAddressThatIsNotUtf8) {
    // The byte \xff never occurs in UTF-8, and the JSON library by default throws when it writes
    // such a string. The test compares just the start of the address, leaving open what takes the
    // byte's place.
    const auto notice = zev::failure_notice(zev::LoadFailure::Other, "http://a/\xff", 0, false);
    const auto data = data_of(zev::notice_page(kTemplate, notice));
    EXPECT_TRUE(data["endereco"].get<std::string>().starts_with("http://a/"));
    EXPECT_TRUE(data["espera"].is_number());
}

TEST(NoticePage, TheEmbeddedTemplateTakesTheData) {
    const auto served = zev::serve_embedded(zev::embedded_table(), zev::kNoticeTemplate);
    // Stops the test here, because the next line reads through the result.
    ASSERT_TRUE(served);
    const auto page = zev::notice_page(served->content, zev::crash_notice("http://a/", true));
    // The heading is the window title without its "ZEV — " prefix. The search is for compact JSON,
    // so spaces after the colons would break it.
    EXPECT_NE(page.find("\"cabecalho\":\"A tela parou de responder\""), std::string::npos);
    EXPECT_EQ(page.find("/*DADOS*/"), std::string::npos);
}

}  // namespace
