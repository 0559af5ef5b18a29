// One HTTP/1.1 GET (one hop of a redirect chain) driven through a curl multi handle against
// the probe's own deadline.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <stop_token>
#include <string>

#include "core/proxy_env.hpp"

namespace zev {

using Deadline = std::chrono::steady_clock::time_point;

struct HopRequest {
    std::string url;
    const ProxyChoice* proxy = nullptr;
    Deadline deadline;
    // Only open the connection (through the proxy's tunnel when there is one), send nothing.
    bool connect_only = false;
    // Ends the hop early; whoever requests the stop also wakes the multi handle.
    std::stop_token stop;
};

enum class HopEnd {
    answer,    // final header block with an accepted status, and the whole body
    redirect,  // a redirect status with a Location header; `location` holds it
    failed,    // `error` holds the description
};

struct HopResult {
    HopEnd end = HopEnd::failed;
    // The failure came after the final header block was complete and its status accepted.
    bool in_body = false;
    long status = 0;
    std::string content_type;
    std::string body;
    std::string location;
    std::string error;
};

// The User-Agent sent with every probe: libcurl's product token and version.
std::string user_agent();

HopResult run_hop(CURLM* multi, const HopRequest& request);

// The description of a probe ended by its stop token; nobody waits for it any more.
inline constexpr const char* kAbandonedText = "io: the probe was abandoned";

}  // namespace zev
