/*
 * Turns a failed transfer into the one line the operator reads. describe_failure sorts curl's
 * result code under a few prefixes and adds the system's or curl's own text. For a name that did
 * not resolve, explain_failed_lookup asks getaddrinfo again on a separate thread, waits no longer
 * than the deadline, and passes the code to describe_lookup_failure. The shared state object lets
 * the waiter leave while the thread is still inside getaddrinfo.
 */
#include "core/http_errors.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/posix_texts.hpp"

namespace zev {

namespace {

#ifdef _WIN32
// getaddrinfo needs Winsock started in the process; curl starts it too, and the counts add up.
// It stays started for the rest of the process.
bool start_winsock() {
    // The static runs WSAStartup once, even with several threads calling, and keeps its result, so
    // a failed start is not tried again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
#endif

// std::islower is undefined for negative values other than EOF, which a plain char can hold, hence
// the cast.
bool is_lower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}

// curl's messages start with a capital letter; descriptions continue after "kind: ". Only a
// capitalised word becomes lower case: "CONNECT response too large" stays as it is.
std::string curl_detail(const TransferFailure& failure) {
    std::string text =
        failure.curl_text.empty() ? curl_easy_strerror(failure.code) : failure.curl_text;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    if (text.size() >= 2 && std::isupper(static_cast<unsigned char>(text[0])) &&
        is_lower(text[1])) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// An error number of 0 means there is no system error to name, so curl's message is used.
std::string io_text(const TransferFailure& failure) {
    if (failure.os_errno != 0) return "io: " + system_error_text(failure.os_errno);
    return "io: " + curl_detail(failure);
}

bool proxy_refused_tunnel(const TransferFailure& failure) {
    return failure.connect_status != 0 &&
           (failure.connect_status < 200 || failure.connect_status > 299);
}

}  // namespace

std::string header_too_big_text() {
    return "response header is too big: more than " + std::to_string(kHeaderBlockLimit) + " bytes";
}

std::string body_too_big_text() {
    return "the response body is larger than request limit: " + std::to_string(kBodyLimit);
}

std::string http_status_text(long status) {
    return "http status: " + std::to_string(status);
}

std::string describe_failure(const TransferFailure& failure) {
    // Checked before curl's code, so a proxy's refusal is named whatever that code is: an answer
    // of 407 is reported here, while 0 (no CONNECT answer) and 200 to 299 go on to the switch.
    if (proxy_refused_tunnel(failure)) {
        return "io: the proxy refused the tunnel (CONNECT answered " +
               std::to_string(failure.connect_status) + ")";
    }
    switch (failure.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kHostNotFoundText;
        case CURLE_OPERATION_TIMEDOUT:
            return kTimeoutText;
        case CURLE_URL_MALFORMAT:
            return "bad uri: " + curl_detail(failure);
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_GOT_NOTHING:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_PROXY:
            return "protocol: " + curl_detail(failure);
        case CURLE_RECV_ERROR:
            // Without a system error, curl could not make sense of what arrived.
            if (failure.os_errno == 0) return "protocol: " + curl_detail(failure);
            return io_text(failure);
        case CURLE_PARTIAL_FILE:
            return "io: " + curl_detail(failure);
        case CURLE_OUT_OF_MEMORY:
            return "io: out of memory";
        default:
            return io_text(failure);
    }
}

std::string describe_lookup_failure(int gai_code, [[maybe_unused]] int system_errno) {
    switch (gai_code) {
        // 0 means that getaddrinfo succeeded this time; curl's own lookup had still failed, so the
        // text is the same as for an unknown name.
        case 0:
        case EAI_NONAME:
        case EAI_NODATA:
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY:
#endif
            return kHostNotFoundText;
#ifdef EAI_SYSTEM
        case EAI_SYSTEM:
            return "io: " + system_error_text(system_errno);
#endif
        default:
            return "io: " + lookup_error_text(gai_code);
    }
}

std::string explain_failed_lookup(const std::string& host,
                                  std::chrono::steady_clock::time_point deadline,
                                  std::stop_token stop) {
    struct Lookup {
        std::mutex mutex;
        std::condition_variable_any done_signal;
        bool done = false;
        int gai_code = 0;
        int system_errno = 0;
    };
    auto lookup = std::make_shared<Lookup>();
    try {
#ifdef _WIN32
        if (!start_winsock()) return kHostNotFoundText;
#endif
        // The thread holds its own copies of the pointer and the host, since it may outlive this
        // call when the wait ends first.
        std::thread([lookup, host] {
            addrinfo hints{};
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
            // errno is read before freeaddrinfo or the lock can change it; it counts only for
            // EAI_SYSTEM.
            const int number = errno;
            if (found != nullptr) freeaddrinfo(found);
            const std::lock_guard lock(lookup->mutex);
            lookup->gai_code = code;
            lookup->system_errno = number;
            lookup->done = true;
            lookup->done_signal.notify_all();
        }).detach();
    } catch (...) {
        // std::thread throws when no thread can be started; the general text then stands in for
        // the exact cause.
        return kHostNotFoundText;
    }
    std::unique_lock lock(lookup->mutex);
    // The wait returns the predicate's value, so a result ready right at the deadline is still
    // used; a requested stop without a result gives the timeout text too.
    if (!lookup->done_signal.wait_until(lock, stop, deadline, [&] { return lookup->done; })) {
        return kTimeoutText;
    }
    return describe_lookup_failure(lookup->gai_code, lookup->system_errno);
}

}  // namespace zev
