/*
 * Works as a small state machine. header_line() gathers one header block at a time, close_block()
 * judges the block at its blank line, and body_bytes() collects the body. Both entry points check
 * stop_ first, so after a stop they keep returning false and the first reason stays.
 */
#include "core/response_tracker.hpp"

#include <cctype>

#include "core/http_errors.hpp"

namespace zev {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool is_location_header(std::string_view line) {
    constexpr std::string_view kName = "location:";
    if (line.size() < kName.size()) return false;
    for (std::size_t i = 0; i < kName.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return false;
    }
    return true;
}

// 304 is left out because it tells the client to use its cached copy, not to go elsewhere;
// close_block() then accepts it as a final status.
bool is_redirect_status(long status) {
    return status >= 300 && status <= 399 && status != 304;
}

}  // namespace

long status_of_line(std::string_view line) {
    const std::size_t space = line.find(' ');
    // Three characters must follow the space: "HTTP/2 200" has its space at 6 and a size of 10,
    // which just passes.
    if (space == std::string_view::npos || line.size() < space + 4) return 0;
    long status = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return 0;
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

bool ResponseTracker::header_line(std::string_view line) noexcept {
    if (stop_ != StopReason::none) return false;
    if (final_done_) return true;  // trailers after a chunked body
    if (!block_open_) {
        if (!line.starts_with("HTTP/")) return true;
        block_open_ = true;
        block_bytes_ = 0;
        status_ = status_of_line(line);
        location_.clear();
    }
    block_bytes_ += line.size();
    // The count restarts at each status line, so the limit holds per block.
    if (block_bytes_ > kHeaderBlockLimit) return stop(StopReason::header_too_big);
    if (trim(line).empty()) return close_block();
    if (is_location_header(line)) {
        // The method is noexcept, so a failed allocation has to end here as a stop.
        try {
            location_ = std::string(trim(line.substr(9)));
        } catch (...) {
            return stop(StopReason::header_too_big);
        }
    }
    return true;
}

bool ResponseTracker::close_block() {
    block_open_ = false;
    // An informational block is not the final one: the next status line opens a new block.
    if (status_ >= 100 && status_ <= 199) return true;
    if (is_redirect_status(status_) && !location_.empty()) return stop(StopReason::redirect);
    if (status_ >= 400 && status_ <= 599) return stop(StopReason::refused_status);
    final_done_ = true;
    return true;
}

bool ResponseTracker::body_bytes(std::string_view bytes) noexcept {
    if (stop_ != StopReason::none) return false;
    // body_ never grows past kBodyLimit, so this subtraction cannot wrap, whereas adding the two
    // sizes could.
    if (bytes.size() > kBodyLimit - body_.size()) return stop(StopReason::body_too_big);
    try {
        body_.append(bytes);
    } catch (...) {
        return stop(StopReason::body_too_big);
    }
    return true;
}

bool ResponseTracker::stop(StopReason reason) {
    stop_ = reason;
    return false;
}

}  // namespace zev
