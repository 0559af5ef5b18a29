/*
 * Tests the saved sizes and positions of windows, from text to screen. format_window_places and
 * parse_window_places turn a label-to-place map into lines and back, place_on_monitors fits a
 * place to the monitors present, and PlaceMemory keeps a bounded set of places in order of use.
 * The order of lines in the text is the order of use, oldest first, which is how it survives a
 * reload.
 */
#include "core/window_places.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

using namespace std::string_view_literals;

TEST(WindowPlaces, ReadBackWhatWasWritten) {
    const WindowPlaces places{
        {"principal", {1400, 900, PlacePoint{120, 64}, false, false}},
        {"jrelatorios-diario-html", {800, 600, PlacePoint{-1500, 0}, true, false}},
        {"jx", {1600, 974, std::nullopt, false, true}},
        {"j", {1024, 768, PlacePoint{0, 0}, true, true}},
    };
    const std::string text = format_window_places(places);
    EXPECT_EQ(parse_window_places(text), places);
    // A line is label, width, height, x, y and state, one space apart. "-" stands for a missing
    // position or for no state; "m" sets the first flag and "f" the second.
    EXPECT_NE(text.find("jx 1600 974 - - f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("principal 1400 900 120 64 -\n"), std::string::npos) << text;
}

TEST(WindowPlaces, SkipLinesThatDoNotReadAsAPlace) {
    // The sv suffix keeps the text's full length; as a plain C string it would end at the "\0" in
    // the jnul line. A bad line is dropped alone, and the last one counts without a line end.
    const WindowPlaces read = parse_window_places(
        "principal 1400 900 10 20 -\n"
        "jok 800 600 - - m\n"
        "\n"
        "jshort 800 600 10 20\n"
        "jlong 800 600 10 20 - x\n"
        "jzero 0 600 10 20 -\n"
        "jhuge 99999999 600 10 20 -\n"
        "jhalf 800 600 10 - -\n"
        "jword 800 abc 10 20 -\n"
        "jstate 800 600 10 20 mx\n"
        "jempty 800 600 10 20 \n"
        "ja/b 800 600 10 20 -\n"
        "jplus 800 600 +10 20 -\n"
        " jlead 800 600 10 20 -\n"
        "jtwo  800 600 10 20 -\n"
        "jnul 800 600 1\0 20 -\n"
        "jlast 640 480 -5 -6 mf"sv);
    EXPECT_EQ(read, (WindowPlaces{{"principal", {1400, 900, PlacePoint{10, 20}, false, false}},
                                  {"jok", {800, 600, std::nullopt, true, false}},
                                  {"jlast", {640, 480, PlacePoint{-5, -6}, true, true}}}));
}

TEST(WindowPlaces, ALaterLineForTheSameLabelWins) {
    EXPECT_EQ(parse_window_places("jx 800 600 - - -\njx 900 700 1 2 m\n"),
              (WindowPlaces{{"jx", {900, 700, PlacePoint{1, 2}, true, false}}}));
}

TEST(PlaceOnMonitors, KeepsAPositionOnlyWhereTheWindowCanBeGrabbed) {
    // Side by side: x runs from 0 to 1920 on the first and from 1920 to 3200 on the second, which
    // is only 1024 high.
    const std::vector<MonitorArea> two{{0, 0, 1920, 1200}, {1920, 0, 1280, 1024}};
    const struct {
        PlacePoint at;
        std::vector<MonitorArea> monitors;
        bool kept;
    } cases[] = {
        {{100, 80}, two, true},
        {{2000, 500}, two, true},        // on the second monitor
        {{1900, 10}, two, true},         // across both
        {{2000, 500}, {two[0]}, false},  // the second monitor was unplugged
        {{1880, 10}, {two[0]}, false},   // only 40 px of the top edge left on screen
        {{1800, 10}, {two[0]}, true},    // 120 px of it
        {{-700, 10}, {two[0]}, true},    // 100 px of it, on the left
        {{100, -5}, two, false},         // the top edge above every monitor
        {{100, 1180}, two, false},       // the top edge at the bottom
        {{2000, 1100}, two, false},      // below the smaller monitor
        {{100, 80}, {{0, 0, 1024, 768}}, true},
        {{1200, 800}, {{0, 0, 1024, 768}}, false},
    };
    for (const auto& c : cases) {
        const WindowPlace place{800, 600, c.at, false, false};
        // What counts is how much of the window's top edge is on screen. With a width of 800, x =
        // -700 leaves 100 px and is kept, while x = 1880 on a 1920 px monitor leaves 40 and is
        // not.
        const WindowPlace placed = place_on_monitors(place, c.monitors);
        EXPECT_EQ(placed.position.has_value(), c.kept) << c.at.x << "," << c.at.y;
        if (c.kept) {
            EXPECT_EQ(*placed.position, c.at);
        }
    }
}

TEST(PlaceOnMonitors, ShrinksTheSizeToTheLargestMonitorAndKeepsTheState) {
    const WindowPlace place{3000, 2000, std::nullopt, true, true};
    // Width and height are cut separately, 3000 to 1920 and 2000 to 1080, so the proportions may
    // change.
    EXPECT_EQ(place_on_monitors(place, {{0, 0, 1024, 768}, {1024, 0, 1920, 1080}}),
              (WindowPlace{1920, 1080, std::nullopt, true, true}));
    // With no monitor known there is nothing to fit to, so the place comes back untouched.
    EXPECT_EQ(place_on_monitors(place, {}), place);
}

}  // namespace
}  // namespace zev

namespace zev {
namespace {

// One line for each label from "j<from>" up to, but not including, "j<to>", all the same size and
// without a position.
std::string place_lines(int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i)
        text += "j" + std::to_string(i) + " 800 600 - - -\n";
    return text;
}

TEST(PlaceMemory, KeepsABoundedNumberOfLabelsDroppingTheLeastRecentlyUsed) {
    const int max = static_cast<int>(kMaxWindowPlaces);
    // max + 1 lines. "principal" is the oldest but exempt, so j0 is dropped in its place.
    PlaceMemory memory("principal 1400 900 10 20 m\n" + place_lines(0, max));
    EXPECT_EQ(memory.place("principal"), (WindowPlace{1400, 900, PlacePoint{10, 20}, true, false}));
    EXPECT_FALSE(memory.place("j0"));  // one too many in the file: the first line went
    EXPECT_TRUE(memory.place("j1"));

    // The operator's window is used again, then a page opens windows of many new labels.
    EXPECT_TRUE(memory.remember("j1", {900, 700, std::nullopt, false, false}));
    // With the memory full, each new label pushes out the oldest. j2 to j(max-1) are max - 2
    // labels older than j1, so max - 3 new ones start at j2 and stop short of j1.
    for (int i = 0; i < max - 3; ++i)
        memory.remember("jflood" + std::to_string(i), {640, 480, std::nullopt, false, false});
    EXPECT_EQ(memory.place("j1"), (WindowPlace{900, 700, std::nullopt, false, false}));
    EXPECT_FALSE(memory.place("j2"));
    EXPECT_TRUE(memory.place(kKeptPlaceLabel));  // never dropped

    // More than the bound: the main window stays, and the text reads back the same.
    for (int i = 0; i < 3 * max; ++i)
        memory.remember("jmore" + std::to_string(i), {640, 480, std::nullopt, false, false});
    EXPECT_TRUE(memory.place(kKeptPlaceLabel));
    const PlaceMemory again(memory.text());
    // Loading must keep the order of use too, or the next label dropped after a restart would be a
    // different one.
    EXPECT_EQ(again.text(), memory.text());
    EXPECT_EQ(parse_window_places(memory.text()).size(), kMaxWindowPlaces);
}

TEST(PlaceMemory, RememberingTheSamePlaceAgainChangesNothing) {
    PlaceMemory memory("jx 800 600 - - -\n");
    // false means the text would not change: same place, and jx is already the most recent.
    EXPECT_FALSE(memory.remember("jx", {800, 600, std::nullopt, false, false}));
    EXPECT_TRUE(memory.remember("jy", {800, 600, std::nullopt, false, false}));
    // The place is the same but jy was newer, so jx moves to the end and the text changes.
    EXPECT_TRUE(memory.remember("jx", {800, 600, std::nullopt, false, false}));  // used again
    EXPECT_EQ(memory.text(), "jy 800 600 - - -\njx 800 600 - - -\n");
}

}  // namespace
}  // namespace zev
