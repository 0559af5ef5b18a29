// When the heap is trimmed, frame by frame: after continuous painting stops, not during it, and
// for lone frames (a caret's blink, a clock's tick) right after each.
#include "core/heap_schedule.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zev {
namespace {

using std::chrono::milliseconds;
const HeapClock::time_point kStart{std::chrono::hours(1)};

// Plays frames at the given times (milliseconds from kStart) and then nothing until `until`,
// checking whenever a check is due, as the event loop does; returns the times of the trims.
std::vector<long> trims(const std::vector<long>& frames, long until) {
    HeapSchedule schedule;
    std::optional<HeapClock::time_point> due;
    std::vector<long> trimmed;
    auto at = [](long ms) { return kStart + milliseconds(ms); };
    auto run_checks_until = [&](HeapClock::time_point now) {
        while (due && *due <= now) {
            const HeapClock::time_point when = *due;
            due.reset();
            const auto answer = schedule.on_check(when);
            if (answer.trim)
                trimmed.push_back(static_cast<long>(
                    std::chrono::duration_cast<milliseconds>(when - kStart).count()));
            else
                due = answer.again;
        }
    };
    for (long frame : frames) {
        run_checks_until(at(frame));
        const auto answer = schedule.on_frame(at(frame));
        if (!due || answer.due < *due) due = answer.due;
    }
    run_checks_until(at(until));
    return trimmed;
}

std::vector<long> every(long first, long step, long count) {
    std::vector<long> times;
    for (long i = 0; i < count; ++i)
        times.push_back(first + i * step);
    return times;
}

TEST(HeapSchedule, TrimsOnceASecondAfterContinuousPaintingStops) {
    // A page that loads (five frames 30 ms apart), then nothing. Its first frame is a lone one
    // until the next comes.
    EXPECT_EQ(trims(every(0, 30, 5), 20'000), (std::vector<long>{0, 1'120}));
}

TEST(HeapSchedule, NeverTrimsWhileAPageIsInMotion) {
    // Ten seconds at 60 frames a second: after the first frame's, one trim, a second after the
    // last frame.
    EXPECT_EQ(trims(every(0, 16, 625), 12'000), (std::vector<long>{0, 10'984}));
}

TEST(HeapSchedule, NothingIsDueWithoutFrames) {
    EXPECT_TRUE(trims({}, 60'000).empty());
}

TEST(HeapSchedule, LoneFramesAfterMotionTrimAsSoonAsTheyAreDrawn) {
    // A caret that blinks every 0.6 s for 30 s, after the page loaded: the blink during the
    // load's quiet second waits for its trim, every later one trims at once.
    std::vector<long> frames = every(0, 30, 5);
    for (long t : every(720, 600, 50))
        frames.push_back(t);
    std::vector<long> expected{0, 1'120};
    for (long t : every(1'320, 600, 48))
        expected.push_back(t);
    EXPECT_EQ(trims(frames, 30'000), expected);
}

TEST(HeapSchedule, BurstsCloserThanTheQuietPeriodAreOneMotion) {
    // A clock whose every tick is a 300 ms transition (frames 16 ms apart), once a second.
    std::vector<long> frames;
    for (long second = 0; second < 20; ++second)
        for (long t : every(second * 1000, 16, 19))
            frames.push_back(t);
    EXPECT_EQ(trims(frames, 20'000), std::vector<long>{0}) << "trimmed after a burst";
    EXPECT_EQ(trims(frames, 30'000), (std::vector<long>{0, 20'288}));
}

TEST(HeapSchedule, MotionStartsWithTheFirstContinuousFrame) {
    HeapSchedule schedule;
    EXPECT_FALSE(schedule.on_frame(kStart).motion_starts);  // a lone frame so far
    EXPECT_TRUE(schedule.on_frame(kStart + milliseconds(16)).motion_starts);
    EXPECT_FALSE(schedule.on_frame(kStart + milliseconds(32)).motion_starts);  // already
    EXPECT_TRUE(schedule.in_motion());
    EXPECT_FALSE(schedule.on_check(kStart + milliseconds(500)).trim);
    EXPECT_TRUE(schedule.on_check(kStart + milliseconds(1'032)).trim);
    EXPECT_FALSE(schedule.in_motion());
}

}  // namespace
}  // namespace zev
