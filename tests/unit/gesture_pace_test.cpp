// What a page may do without the operator's click: a measured pace, then the operator decides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gesture_pace.hpp"

namespace {

using namespace zev;
using std::chrono::milliseconds;

// Times are fixed offsets from this point, so the tests neither wait nor depend on the real clock.
const PaceClock::time_point t0{};

TEST(PaceLimit, AdmitsABurstWithinTheWindowAndAgainOnceItHasPassed) {
    // At 30 the entries of 0, 10 and 20 fill the limit. At 5000 the entry of 0 is exactly one
    // window old and no longer counts, while at 5005 those of 10, 20 and 5000 fill it again.
    // Refused attempts must not be counted: if the one at 30 were, 5000 would be refused too.
    PaceLimit pace(3, milliseconds(5000));
    // (offset in ms, admitted)
    const std::pair<int, bool> events[] = {{0, true},     {10, true},   {20, true},    {30, false},
                                           {4999, false}, {5000, true}, {5005, false}, {5010, true},
                                           {5011, false}, {5020, true}};
    for (const auto& [at, admitted] : events) {
        SCOPED_TRACE(at);
        EXPECT_EQ(pace.admit(t0 + milliseconds(at)), admitted);
    }
}

TEST(GesturePolicy, AGestureAlwaysGoesAndTheOperatorsChoiceHoldsForTheRest) {
    GesturePolicy policy = window_policy();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(policy.decide(false, t0), PaceVerdict::go);
    EXPECT_EQ(policy.decide(false, t0), PaceVerdict::ask);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(policy.decide(true, t0), PaceVerdict::go);  // clicks are not counted

    policy.choose(OperatorChoice::blocked);
    // An hour later the pace has room again, so this refusal comes from the operator's choice
    // alone.
    EXPECT_EQ(policy.decide(false, t0 + std::chrono::hours(1)), PaceVerdict::refuse);
    EXPECT_EQ(policy.decide(true, t0), PaceVerdict::go);
    policy.choose(OperatorChoice::allowed);
    // Ten at one instant are far beyond the burst of three; once allowed, the pace no longer
    // matters.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(policy.decide(false, t0), PaceVerdict::go);
}

TEST(GesturePolicy, DownloadsWithoutAClickGoOneAMinute) {
    GesturePolicy policy = download_policy();
    EXPECT_EQ(policy.decide(false, t0), PaceVerdict::go);
    EXPECT_EQ(policy.decide(false, t0 + milliseconds(10)), PaceVerdict::ask);
    EXPECT_EQ(policy.decide(false, t0 + std::chrono::seconds(61)), PaceVerdict::go);
}

TEST(GesturePolicy, WindowsWithoutAClickAreAlsoCountedOverTenMinutes) {
    // Three every 5.1 s keep the five-second burst; the eleventh within ten minutes is asked.
    GesturePolicy policy = window_policy();
    std::vector<PaceVerdict> seen;
    // Rounds start at 0, 5100, 10200 and 15300 ms. Each finds the previous three more than five
    // seconds old, so the short limit never stops one and a refusal can come just from the long
    // one.
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < 3; ++i)
            seen.push_back(policy.decide(false, t0 + milliseconds(5100 * round + 10 * i)));
    // The length comes from the constant but is compared with ten verdicts, so a change of the
    // long burst fails here.
    const std::vector<PaceVerdict> expected(kWindowLongRun.burst, PaceVerdict::go);
    EXPECT_EQ(std::vector(seen.begin(), seen.begin() + 10), expected);
    EXPECT_EQ(seen[10], PaceVerdict::ask);
    EXPECT_EQ(seen[11], PaceVerdict::ask);
    EXPECT_EQ(policy.decide(true, t0 + std::chrono::minutes(1)), PaceVerdict::go);
    // The first ten are all still less than ten minutes old, and the click a minute in has neither
    // used nor restored any of the budget.
    EXPECT_EQ(policy.decide(false, t0 + std::chrono::minutes(9)), PaceVerdict::ask);
    // Ten minutes after the first ones, the page has its budget again.
    EXPECT_EQ(policy.decide(false, t0 + std::chrono::minutes(10)), PaceVerdict::go);
}

TEST(GesturePolicy, OneClickStartsOneActionAndTheRestOfItAsksTheOperator) {
    GesturePolicy policy = window_policy();
    EXPECT_EQ(policy.decide(Initiative::operator_input, t0), PaceVerdict::go);
    // Asked although no window has been counted yet: spent input does not draw on the pace, even
    // when there is room.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(policy.decide(Initiative::spent_input, t0), PaceVerdict::ask);
    EXPECT_EQ(policy.decide(Initiative::page, t0), PaceVerdict::go);  // the pace is untouched
    policy.choose(OperatorChoice::blocked);
    // A block turns the question for spent input into a refusal, while fresh input still passes.
    EXPECT_EQ(policy.decide(Initiative::spent_input, t0), PaceVerdict::refuse);
    EXPECT_EQ(policy.decide(Initiative::operator_input, t0), PaceVerdict::go);
    policy.choose(OperatorChoice::allowed);
    EXPECT_EQ(policy.decide(Initiative::spent_input, t0), PaceVerdict::go);
}

TEST(PaceBook, WindowsWithoutAClickOfAllServersTogetherKeepABurstOfTheirOwn) {
    // Names of one machine: each has its own budget of three, all of them six together.
    PaceBook book = window_book();
    const char* names[] = {"127.0.0.2", "localhost", "gc-alias", "[::1]"};
    std::vector<PaceVerdict> seen;
    for (const char* name : names)
        for (int i = 0; i < 3; ++i)
            seen.push_back(book.decide(name, Initiative::page, t0 + milliseconds(10)));
    const std::vector<PaceVerdict> expected = {
        PaceVerdict::go,  PaceVerdict::go,  PaceVerdict::go,  PaceVerdict::go,
        PaceVerdict::go,  PaceVerdict::go,  PaceVerdict::ask, PaceVerdict::ask,
        PaceVerdict::ask, PaceVerdict::ask, PaceVerdict::ask, PaceVerdict::ask};
    EXPECT_EQ(seen, expected);
    // A refusal of the total leaves the server's own budget whole: five seconds on, the third
    // and fourth names have all three of theirs.
    for (const char* name : {"gc-alias", "[::1]"})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(book.decide(name, Initiative::page, t0 + milliseconds(5010)), PaceVerdict::go)
                << name << " " << i;
    EXPECT_EQ(book.decide("10.0.0.9", Initiative::page, t0 + milliseconds(5010)), PaceVerdict::ask);
}

TEST(PaceBook, WindowsWithoutAClickOfAllServersTogetherKeepATenMinuteBound) {
    // One window a second, each from a name of its own: within every burst, and within every
    // server's budget; the twenty-first within ten minutes is asked.
    PaceBook book = window_book();
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(book.decide("127.0.0." + std::to_string(k + 2), Initiative::page,
                              t0 + std::chrono::seconds(k)),
                  k < int(kAllWindowsLongRun.burst) ? PaceVerdict::go : PaceVerdict::ask)
            << k;
    EXPECT_EQ(book.decide("127.0.1.1", Initiative::page, t0 + std::chrono::minutes(10)),
              PaceVerdict::go);
}

TEST(PaceBook, ClicksAndTheOperatorsChoiceAreOutsideTheTotal) {
    PaceBook book = window_book();
    for (int i = 0; i < 6; ++i)
        book.decide("h" + std::to_string(i), Initiative::page, t0);
    EXPECT_EQ(book.decide("a", Initiative::page, t0), PaceVerdict::ask);
    EXPECT_EQ(book.decide("a", Initiative::operator_input, t0), PaceVerdict::go);
    book.choose("a", OperatorChoice::allowed);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(book.decide("a", Initiative::page, t0), PaceVerdict::go);
    book.choose("b", OperatorChoice::blocked);
    EXPECT_EQ(book.decide("b", Initiative::page, t0 + std::chrono::hours(1)), PaceVerdict::refuse);
    // Neither the clicks nor the allowed ones were counted: the total is free again at 5 s.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(book.decide("c" + std::to_string(i), Initiative::page, t0 + milliseconds(5000)),
                  PaceVerdict::go);
}

TEST(OriginHost, EveryPortOfAMachineIsOneHost) {
    // Port and path are dropped but the brackets of an IPv6 address stay. The address without a
    // port checks that a colon inside the brackets is not taken for the start of one.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8080", "127.0.0.1"}, {"http://127.0.0.1:8081", "127.0.0.1"},
        {"https://gc.estudio", "gc.estudio"},   {"http://[::1]:8080", "[::1]"},
        {"http://[fe80::1]", "[fe80::1]"},      {"http://gc:80/x", "gc"},
    };
    for (const auto& [origin, host] : cases)
        EXPECT_EQ(origin_host(origin), host) << origin;
}

}  // namespace
