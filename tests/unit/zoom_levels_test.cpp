/*
 * Tests the page zoom: zoom_step moves a level along a fixed list of steps, while
 * format_zoom_levels and parse_zoom_levels save and read one level for each server origin.
 */
#include "core/zoom_levels.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

TEST(ZoomStep, GoesUpAndDownThroughTheStepsAndStopsAtTheEnds) {
    // A level between two steps goes to the next one in the given direction: 1.05 gives 1.1 or
    // 1.0. Levels beyond the ends come back to the nearest end.
    const struct {
        double level;
        int direction;
        double next;
    } cases[] = {
        {1.0, 1, 1.1},  {1.1, 1, 1.25}, {1.0, -1, 0.9},  {0.9, -1, 0.8}, {3.0, 1, 3.0},
        {0.5, -1, 0.5}, {1.05, 1, 1.1}, {1.05, -1, 1.0}, {0.0, 1, 0.5},  {9.0, -1, 3.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(zoom_step(c.level, c.direction), c.next) << c.level << " " << c.direction;
}

TEST(ZoomLevels, ReadBackWhatWasWrittenLeavingOutTheDefaultLevel) {
    const ZoomLevels levels{{"http://127.0.0.1:8080", 1.25},
                            {"http://192.168.1.140:8080", 0.67},
                            {"http://10.0.0.1:8080", 1.0}};
    const ZoomLevels read = parse_zoom_levels(format_zoom_levels(levels));
    EXPECT_EQ(read,
              (ZoomLevels{{"http://127.0.0.1:8080", 1.25}, {"http://192.168.1.140:8080", 0.67}}));
}

TEST(ZoomLevels, SkipLinesThatDoNotReadAsALevelAndAnOrigin) {
    // An out-of-range level such as 9 drops its line here; it is not pulled back to 3.0 as
    // zoom_step does.
    const ZoomLevels read = parse_zoom_levels(
        "1.5 http://a:8080\n"
        "abc http://b:8080\n"
        "9 http://c:8080\n"
        "nan http://d:8080\n"
        "1.25\n"
        "1.25 sem-esquema\n"
        "1.25 http://e:8080 x\n"
        "1.1x http://f:8080\n"
        "\n"
        "2 http://g:8080");
    EXPECT_EQ(read, (ZoomLevels{{"http://a:8080", 1.5}, {"http://g:8080", 2.0}}));
}

}  // namespace
}  // namespace zev
