/*
 * Feeds made-up time points to a fresh pace and checks at which dialog it first offers to stop
 * more of them. No real clock is read, so the results do not depend on how fast the tests run.
 */
#include "core/dialog_pace.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zev {
namespace {

// Whether each of `count` dialogs, `every` apart, offers to stop them.
std::vector<bool> offers(PaceClock::duration every, int count) {
    DialogPace pace;
    std::vector<bool> offered;
    for (int i = 0; i < count; ++i)
        offered.push_back(pace.offers_to_stop(PaceClock::time_point{} + every * i));
    return offered;
}

TEST(DialogPace, TheThirdOfThreeWithinAFewSecondsOffers) {
    EXPECT_EQ(offers(std::chrono::seconds(1), 3), (std::vector<bool>{false, false, true}));
}

TEST(DialogPace, OneEveryFewSecondsOffersOnceSeveralHaveBeenShown) {
    // Just too far apart for the short count, for minutes.
    const auto every = kShortDialogWindow / 2 + std::chrono::milliseconds(100);
    // The offer comes with the dialog after the first kLongDialogBurst ones, so the expected list
    // is one longer than the burst.
    std::vector<bool> expected(kLongDialogBurst, false);
    expected.push_back(true);
    EXPECT_EQ(offers(every, static_cast<int>(kLongDialogBurst) + 1), expected);
}

TEST(DialogPace, DialogsFarApartNeverOffer) {
    const auto every = kLongDialogWindow / kLongDialogBurst + std::chrono::seconds(1);
    EXPECT_EQ(offers(every, 20), std::vector<bool>(20, false));
}

TEST(DialogPace, ANewDocumentStartsAfresh) {
    DialogPace pace;
    const PaceClock::time_point now{};
    pace.offers_to_stop(now);
    pace.offers_to_stop(now);
    // Without this, the third call at the same instant would offer, as the third dialog does in
    // the first test.
    pace.clear();
    EXPECT_FALSE(pace.offers_to_stop(now));
}

}  // namespace
}  // namespace zev
