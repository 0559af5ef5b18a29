// Page zoom: the steps that the zoom keys go through, and the zoom remembered per server
// origin, kept as text, one "<level> <origin>" line per origin.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zev {

inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 3.0;

// The next step above (direction > 0) or below (direction < 0) the level, within the steps.
double zoom_step(double level, int direction);

// Origin -> level; 1 is not kept.
using ZoomLevels = std::map<std::string, double>;

// Lines that do not read as a level in range and an origin are left out.
ZoomLevels parse_zoom_levels(std::string_view text);
std::string format_zoom_levels(const ZoomLevels& levels);

}  // namespace zev
