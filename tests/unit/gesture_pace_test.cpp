// What a page may do without the operator's click: a measured pace, then the operator decides.
#include <gtest/gtest.h>

#include "core/gesture_pace.hpp"

namespace {

using namespace zev;
using std::chrono::milliseconds;

const PaceClock::time_point t0{};

TEST(PaceLimit, AdmitsABurstWithinTheWindowAndAgainOnceItHasPassed) {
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
    EXPECT_EQ(policy.decide(false, t0 + std::chrono::hours(1)), PaceVerdict::refuse);
    EXPECT_EQ(policy.decide(true, t0), PaceVerdict::go);
    policy.choose(OperatorChoice::allowed);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(policy.decide(false, t0), PaceVerdict::go);
}

TEST(GesturePolicy, DownloadsWithoutAClickGoOneAMinute) {
    GesturePolicy policy = download_policy();
    EXPECT_EQ(policy.decide(false, t0), PaceVerdict::go);
    EXPECT_EQ(policy.decide(false, t0 + milliseconds(10)), PaceVerdict::ask);
    EXPECT_EQ(policy.decide(false, t0 + std::chrono::seconds(61)), PaceVerdict::go);
}

}  // namespace
