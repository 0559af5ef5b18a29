#include "core/notification_pace.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zev {
namespace {

using std::chrono::milliseconds;
using V = NotificationVerdict;

TEST(NotificationPace, ShowsABurstThenOneNoticeThenNothingUntilTheStretchHasPassed) {
    NotificationPace pace;
    const PaceClock::time_point start{};
    std::vector<V> verdicts;
    for (int i = 0; i < 9; ++i)
        verdicts.push_back(pace.decide("10.0.0.1:8080", start + milliseconds(100) * i));
    EXPECT_EQ(verdicts, (std::vector<V>{V::show, V::show, V::show, V::show, V::show, V::notice,
                                        V::drop, V::drop, V::drop}));
    // Once the first ones are older than the stretch, one more fits, and a new burst beyond
    // it gets a notice of its own.
    const auto later = start + kNotificationWindow;
    EXPECT_EQ(pace.decide("10.0.0.1:8080", later), V::show);
    EXPECT_EQ(pace.decide("10.0.0.1:8080", later), V::notice);
    EXPECT_EQ(pace.decide("10.0.0.1:8080", later), V::drop);
}

TEST(NotificationPace, EachServerHasItsOwnBudget) {
    NotificationPace pace;
    const PaceClock::time_point now{};
    for (std::size_t i = 0; i < kNotificationBurst; ++i)
        EXPECT_EQ(pace.decide("a:8080", now), V::show);
    EXPECT_EQ(pace.decide("a:8080", now), V::notice);
    EXPECT_EQ(pace.decide("b:8080", now), V::show);
}

}  // namespace
}  // namespace zev
