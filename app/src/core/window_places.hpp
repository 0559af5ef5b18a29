// Where the operator left each window, by window label: its size, its position (where the
// platform lets the app place windows) and whether it was maximised or in full screen. Kept
// as text, one line per label: "<label> <width> <height> <x> <y> <state>", with "-" for an
// unknown position and the state a combination of "m" (maximised) and "f" (full screen), or "-".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zev {

struct PlacePoint {
    int x = 0;
    int y = 0;
    bool operator==(const PlacePoint&) const = default;
};

struct WindowPlace {
    int width = 0;  // the window's size, in logical pixels
    int height = 0;
    std::optional<PlacePoint> position;  // top-left corner of the window's frame
    bool maximized = false;
    bool fullscreen = false;
    bool operator==(const WindowPlace&) const = default;
};

// Label -> place.
using WindowPlaces = std::map<std::string, WindowPlace>;

// Lines that do not read as a place are left out.
WindowPlaces parse_window_places(std::string_view text);
std::string format_window_places(const WindowPlaces& places);

// The places of the place file: in the order of their last use, least recent first, as the
// file keeps them, and at most kMaxWindowPlaces of them, so that a page that opens windows
// of many labels cannot grow the file without end. The main window's place is never dropped.
inline constexpr std::size_t kMaxWindowPlaces = 64;
inline constexpr std::string_view kKeptPlaceLabel = "principal";

class PlaceMemory {
  public:
    explicit PlaceMemory(std::string_view text);
    std::optional<WindowPlace> place(std::string_view label) const;
    // The label's place, now the most recently used; the least recently used others go beyond
    // the bound. False when nothing changed.
    bool remember(const std::string& label, const WindowPlace& place);
    std::string text() const;

  private:
    std::vector<std::pair<std::string, WindowPlace>> places_;
};

// A monitor's area, in logical pixels.
struct MonitorArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The place to give a window when it is created again on these monitors: the size shrunk to
// the largest monitor, and the position dropped (the platform's default placement then) unless
// enough of the window's top edge lies on one monitor for the operator to grab it.
WindowPlace place_on_monitors(WindowPlace place, const std::vector<MonitorArea>& monitors);

}  // namespace zev
