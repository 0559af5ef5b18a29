// Follows the header blocks and the body of one HTTP response as curl hands them over, so
// that the probe knows whether the final header block arrived, and enforces the size limits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zev {

enum class StopReason {
    none,
    header_too_big,  // a header block over the limit
    refused_status,  // a final status from 400 to 599
    redirect,        // a redirect status with a Location header
    body_too_big,    // the body over the limit
};

class ResponseTracker {
  public:
    // One header line, line end included. False stops the transfer (see stop_reason()).
    bool header_line(std::string_view line) noexcept;
    // A piece of the body. False stops the transfer.
    bool body_bytes(std::string_view bytes) noexcept;

    StopReason stop_reason() const { return stop_; }
    // The final header block is complete and its status accepted: the body phase has begun.
    bool final_block_done() const { return final_done_; }
    long status() const { return status_; }
    const std::string& location() const { return location_; }
    std::string take_body() { return std::move(body_); }

  private:
    bool close_block();
    bool stop(StopReason reason);

    bool block_open_ = false;
    bool final_done_ = false;
    long status_ = 0;
    std::size_t block_bytes_ = 0;
    std::string location_;
    std::string body_;
    StopReason stop_ = StopReason::none;
};

// The status code of a status line ("HTTP/1.1 200 OK" gives 200), 0 when there is none.
long status_of_line(std::string_view line);

}  // namespace zev
