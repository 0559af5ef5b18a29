/*
 * Steps the zoom through a fixed list and converts the remembered levels to and from text. The
 * parser and the formatter apply the same origin check, so an origin that would break the line
 * format is neither read nor written.
 */
#include "core/zoom_levels.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace zev {

namespace {

constexpr std::array kSteps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Levels this close count as equal, so a rounding error does not return the current step as the
// next one.
constexpr double kEpsilon = 0.001;

bool is_origin(std::string_view text) {
    if (text.empty() || text.find("://") == std::string_view::npos) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

}  // namespace

// A level between steps goes to the neighbour: 0.7 gives 0.75 up and 0.67 down. At either end the
// level stays at the last step.
double zoom_step(double level, int direction) {
    if (direction > 0) {
        for (double step : kSteps)
            if (step > level + kEpsilon) return step;
        return kSteps.back();
    }
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
        if (*it < level - kEpsilon) return *it;
    return kSteps.front();
}

ZoomLevels parse_zoom_levels(std::string_view text) {
    ZoomLevels levels;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        double level = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + space, level);
        const std::string_view origin = line.substr(space + 1);
        // from_chars also accepts "nan", which passes both range comparisons, so isfinite() has to
        // refuse it.
        if (error != std::errc{} || rest != line.data() + space || !std::isfinite(level) ||
            level < kMinZoom || level > kMaxZoom || !is_origin(origin))
            continue;
        levels[std::string(origin)] = level;
    }
    return levels;
}

std::string format_zoom_levels(const ZoomLevels& levels) {
    std::string text;
    for (const auto& [origin, level] : levels) {
        if (std::abs(level - 1.0) < kEpsilon || !is_origin(origin)) continue;
        std::array<char, 32> number{};
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double.
        const auto [end, error] =
            std::to_chars(number.data(), number.data() + number.size(), level);
        if (error != std::errc{}) continue;
        text.append(number.data(), end);
        text += ' ';
        text += origin;
        text += '\n';
    }
    return text;
}

}  // namespace zev
