// One-line English descriptions of failed HTTP exchanges, as the operator sees them.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <stop_token>
#include <string>

namespace zev {

inline constexpr std::size_t kHeaderBlockLimit = 65536;
inline constexpr std::size_t kBodyLimit = 10485760;

inline constexpr const char* kTimeoutText = "timeout: global";
inline constexpr const char* kHostNotFoundText = "host not found";
inline constexpr const char* kTooManyRedirectsText = "too many redirects";
inline constexpr const char* kTlsRequiredText = "TLS required, but transport is unsecured";
inline constexpr const char* kInvalidUtf8Text = "io: stream did not contain valid UTF-8";

std::string header_too_big_text();
std::string body_too_big_text();
std::string http_status_text(long status);

// What curl reported about a failed transfer; read from the handle only after a failure,
// since curl leaves the error buffer and the system error number from earlier calls.
struct TransferFailure {
    CURLcode code = CURLE_OK;
    long os_errno = 0;
    long connect_status = 0;  // the proxy's answer to CONNECT, 0 when there was none
    std::string curl_text;    // curl's error buffer
};

std::string describe_failure(const TransferFailure& failure);

// Description of a failed name lookup from getaddrinfo's result code (and errno for
// EAI_SYSTEM): names without addresses are "host not found", the rest "io: " + system text.
std::string describe_lookup_failure(int gai_code, int system_errno);

// Looks `host` up again to tell why curl could not resolve it; gives up at `deadline`
// ("timeout: global") or when `stop` is requested. A lookup that hangs is left to finish on
// its own thread.
std::string explain_failed_lookup(const std::string& host,
                                  std::chrono::steady_clock::time_point deadline,
                                  std::stop_token stop = {});

}  // namespace zev
