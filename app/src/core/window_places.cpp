/*
 * Turns the place file into places and back, and fits a place to the monitors. Reading goes
 * through each_place(), which both parse_window_places() and PlaceMemory use, and writing goes
 * through place_line(). PlaceMemory keeps its entries in order of use, and text() writes them in
 * that order, so the next start recovers it.
 */
#include "core/window_places.hpp"

#include <algorithm>
#include <charconv>

namespace zev {

namespace {

constexpr int kMaxCoordinate = 1 << 20;
constexpr int kMaxSize = 1 << 16;
// How much of the window's top edge must lie on a monitor: enough to grab it there.
constexpr int kGrabWidth = 64;
constexpr int kGrabHeight = 32;

// A label holds no space or line break, as either would split its line in the file.
bool is_label(std::string_view text) {
    if (text.empty() || text.size() > 512) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// Two spaces in a row give an empty word, so such a line fails the count of six in each_place().
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        result.push_back(line.substr(0, space));
        line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    return result;
}

std::optional<int> number(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "80x" parses as 80 but leaves the x, and is refused.
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Reads parts[1] to parts[5] unchecked: the caller must pass six words.
std::optional<WindowPlace> parse_place(const std::vector<std::string_view>& parts) {
    WindowPlace place;
    const auto width = number(parts[1], 1, kMaxSize);
    const auto height = number(parts[2], 1, kMaxSize);
    if (!width || !height) return std::nullopt;
    place.width = *width;
    place.height = *height;
    // Only "-" for both means an unknown position. A single "-" goes on to number(), which refuses
    // it, and the whole line is dropped.
    if (parts[3] != "-" || parts[4] != "-") {
        const auto x = number(parts[3], -kMaxCoordinate, kMaxCoordinate);
        const auto y = number(parts[4], -kMaxCoordinate, kMaxCoordinate);
        if (!x || !y) return std::nullopt;
        place.position = PlacePoint{*x, *y};
    }
    const std::string_view state = parts[5];
    if (state.empty() || (state != "-" && state.find_first_not_of("mf") != std::string_view::npos))
        return std::nullopt;
    place.maximized = state.find('m') != std::string_view::npos;
    place.fullscreen = state.find('f') != std::string_view::npos;
    return place;
}

// The shared length of two spans, negative when there is a gap: 800 from 1880 against 1920 from 0
// gives 1920 - 1880 = 40.
int overlap(int start, int length, int other_start, int other_length) {
    return std::min(start + length, other_start + other_length) - std::max(start, other_start);
}

// Calls found(label, place) for each line that reads as a place, in the file's order.
template <class Found>
void each_place(std::string_view text, Found found) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto parts = words(line);
        if (parts.size() != 6 || !is_label(parts[0])) continue;
        if (auto place = parse_place(parts)) found(std::string(parts[0]), *place);
    }
}

std::string place_line(const std::string& label, const WindowPlace& place) {
    std::string text;
    // What could not be read back is not written: the caller gets an empty text, which adds no
    // line.
    if (!is_label(label) || place.width <= 0 || place.height <= 0) return text;
    text += label;
    text += ' ' + std::to_string(place.width) + ' ' + std::to_string(place.height);
    if (place.position)
        text += ' ' + std::to_string(place.position->x) + ' ' + std::to_string(place.position->y);
    else
        text += " - -";
    std::string state = std::string(place.maximized ? "m" : "") + (place.fullscreen ? "f" : "");
    text += ' ' + (state.empty() ? std::string("-") : state) + '\n';
    return text;
}

}  // namespace

WindowPlaces parse_window_places(std::string_view text) {
    WindowPlaces places;
    // When a label occurs twice, the later line wins.
    each_place(text, [&](std::string label, const WindowPlace& place) { places[label] = place; });
    return places;
}

std::string format_window_places(const WindowPlaces& places) {
    std::string text;
    for (const auto& [label, place] : places)
        text += place_line(label, place);
    return text;
}

PlaceMemory::PlaceMemory(std::string_view text) {
    // Replaying the lines through remember() rebuilds the order of use and applies the bound to an
    // overlong file.
    each_place(text, [&](std::string label, const WindowPlace& place) { remember(label, place); });
}

std::optional<WindowPlace> PlaceMemory::place(std::string_view label) const {
    for (const auto& [known, place] : places_)
        if (known == label) return place;
    return std::nullopt;
}

bool PlaceMemory::remember(const std::string& label, const WindowPlace& place) {
    // Only a label that is already last with an equal place counts as unchanged. An equal place
    // further up still moves to the end, which alters the text.
    if (!places_.empty() && places_.back().first == label && places_.back().second == place)
        return false;
    std::erase_if(places_, [&](const auto& entry) { return entry.first == label; });
    places_.emplace_back(label, place);
    while (places_.size() > kMaxWindowPlaces) {
        // Labels are unique here, so above the bound there is always an entry other than the kept
        // one, and the search cannot return end().
        const auto oldest = std::find_if(places_.begin(), places_.end(), [](const auto& entry) {
            return entry.first != kKeptPlaceLabel;
        });
        places_.erase(oldest);
    }
    return true;
}

std::string PlaceMemory::text() const {
    std::string text;
    for (const auto& [label, place] : places_)
        text += place_line(label, place);
    return text;
}

WindowPlace place_on_monitors(WindowPlace place, const std::vector<MonitorArea>& monitors) {
    if (monitors.empty()) return place;
    const auto largest = std::max_element(
        monitors.begin(), monitors.end(), [](const MonitorArea& a, const MonitorArea& b) {
            // Multiplies as long long, since an area may not fit an int.
            return 1LL * a.width * a.height < 1LL * b.width * b.height;
        });
    place.width = std::min(place.width, largest->width);
    place.height = std::min(place.height, largest->height);
    if (!place.position) return place;
    const PlacePoint at = *place.position;
    // On a monitor 1920 wide, an 800 wide window at x 1880 shows only 40 of the 64 needed and
    // loses its position. A window narrower than 64 must fit across entirely. The top edge may not
    // lie above the monitor, and 32 pixels below it must still fit.
    const bool grabbable = std::any_of(monitors.begin(), monitors.end(), [&](const MonitorArea& m) {
        const int across = overlap(at.x, place.width, m.x, m.width);
        return across >= std::min(kGrabWidth, place.width) && at.y >= m.y &&
               at.y + kGrabHeight <= m.y + m.height;
    });
    if (!grabbable) place.position.reset();
    return place;
}

}  // namespace zev
