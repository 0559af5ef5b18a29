/*
 * Runs one GET without following redirects and turns every ending into a HopResult. run_hop
 * configures a fresh easy handle, adds it to the caller's multi handle, and lets drive pump it
 * until curl is done, the deadline passes or a stop is requested. Meanwhile the callbacks feed
 * headers and body to the ResponseTracker, which can end the transfer early; curl then reports a
 * write error, and finished uses the tracker's stop reason to tell a redirect or a limit from
 * other failures.
 */
#include "core/http_exchange.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/curl_handle.hpp"
#include "core/http_errors.hpp"
#include "core/probe_url.hpp"
#include "core/response_tracker.hpp"

namespace zev {

namespace {

using Clock = std::chrono::steady_clock;

// Returning fewer bytes than were given makes curl abort with CURLE_WRITE_ERROR, which finished
// then checks against the tracker's stop reason.
extern "C" size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* tracker = static_cast<ResponseTracker*>(user);
    const size_t length = size * count;
    return tracker->header_line(std::string_view(data, length)) ? length : 0;
}

extern "C" size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* tracker = static_cast<ResponseTracker*>(user);
    const size_t length = size * count;
    return tracker->body_bytes(std::string_view(data, length)) ? length : 0;
}

// curl keeps raw pointers to the tracker and the error buffer, so a Transfer must stay in place
// while its handle is in use.
struct Transfer {
    curl::Easy easy;
    ResponseTracker tracker;
    char error_buffer[CURL_ERROR_SIZE] = {};
};

// The calls are chained by ok, so the first option that fails skips the rest and the hop is not
// started.
bool configure(Transfer& transfer, const HopRequest& request) {
    CURL* easy = transfer.easy.get();
    static const std::string agent = user_agent();
    const std::string& proxy = request.proxy != nullptr ? request.proxy->proxy : std::string();
    const std::string& no_proxy =
        request.proxy != nullptr ? request.proxy->no_proxy : std::string();
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    // Redirects are not followed here: the tracker picks up the status and Location, and the hop
    // ends there.
    ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROXY, no_proxy.c_str()) == CURLE_OK;
    // Makes even plain HTTP go through CONNECT when a proxy is used; with the next option, the
    // proxy's reply headers stay away from on_header and are not taken for the server's.
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error_buffer) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer.tracker) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer.tracker) == CURLE_OK;
    if (request.connect_only) {
        ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L) == CURLE_OK;
    }
    return ok;
}

// Runs the transfer until curl reports it done, the deadline passes or a stop is requested;
// nullopt on timeout or stop.
std::optional<CURLcode> drive(CURLM* multi, CURL* easy, Deadline deadline,
                              const std::stop_token& stop) {
    for (;;) {
        if (stop.stop_requested()) return std::nullopt;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                return message->data.result;
            }
        }
        // Rounded up, so 0.4 ms left still waits 1 ms; rounding down would give 0 and end the hop
        // before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        // Waits at most a second before looking at the stop token again, even when nobody woke the
        // handle; the cap also keeps the value within int.
        const int wait_ms = static_cast<int>(std::min<long long>(left.count(), 1000));
        if (curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) {
            return CURLE_OUT_OF_MEMORY;
        }
    }
}

TransferFailure failure_of(Transfer& transfer, CURLcode code) {
    TransferFailure failure;
    failure.code = code;
    failure.curl_text = transfer.error_buffer;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_OS_ERRNO, &failure.os_errno);
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_HTTP_CONNECTCODE, &failure.connect_status);
    return failure;
}

HopResult failed(std::string text, bool in_body) {
    HopResult result;
    result.end = HopEnd::failed;
    result.in_body = in_body;
    result.error = std::move(text);
    return result;
}

HopResult aborted_by_tracker(const ResponseTracker& tracker) {
    switch (tracker.stop_reason()) {
        case StopReason::header_too_big:
            return failed(header_too_big_text(), false);
        case StopReason::refused_status:
            return failed(http_status_text(tracker.status()), false);
        case StopReason::body_too_big:
            return failed(body_too_big_text(), true);
        case StopReason::redirect: {
            HopResult result;
            result.end = HopEnd::redirect;
            result.status = tracker.status();
            result.location = tracker.location();
            return result;
        }
        case StopReason::none:
            break;
    }
    return failed("io: the transfer was stopped", tracker.final_block_done());
}

HopResult finished(Transfer& transfer, CURLcode code, const HopRequest& request) {
    ResponseTracker& tracker = transfer.tracker;
    // Must come first: a write error with a stop reason was asked for by the callbacks and may be
    // a redirect, not a failure.
    if (code == CURLE_WRITE_ERROR && tracker.stop_reason() != StopReason::none) {
        return aborted_by_tracker(tracker);
    }
    // A connect-only hop receives no response, so it has to leave before the header check below
    // would call it a failure.
    if (code == CURLE_OK && request.connect_only) {
        HopResult result;
        result.end = HopEnd::answer;
        return result;
    }
    if (code == CURLE_OK && !tracker.final_block_done()) {
        return failed("protocol: the connection closed inside the response header block", false);
    }
    if (code == CURLE_OK) {
        HopResult result;
        result.end = HopEnd::answer;
        result.status = tracker.status();
        // curl owns this string and frees it with the handle, so it is copied into the result; it
        // stays null when the server sent no Content-Type.
        char* type = nullptr;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_CONTENT_TYPE, &type);
        if (type != nullptr) result.content_type = type;
        result.body = tracker.take_body();
        return result;
    }
    const bool in_body = tracker.final_block_done();
    if (code == CURLE_OUT_OF_MEMORY && !in_body) return failed(header_too_big_text(), false);
    const TransferFailure failure = failure_of(transfer, code);
    // Without a proxy answer to CONNECT, a second lookup finds the reason behind curl's general
    // code; it shares the hop's deadline and stop token.
    if (code == CURLE_COULDNT_RESOLVE_HOST && failure.connect_status == 0) {
        return failed(explain_failed_lookup(host_of(request.url), request.deadline, request.stop),
                      false);
    }
    return failed(describe_failure(failure), in_body);
}

// Removes the easy handle from the multi handle however the hop ends.
struct Attachment {
    CURLM* multi;
    CURL* easy;
    ~Attachment() { curl_multi_remove_handle(multi, easy); }
};

}  // namespace

std::string user_agent() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return std::string("libcurl/") + (info != nullptr ? info->version : LIBCURL_VERSION);
}

HopResult run_hop(CURLM* multi, const HopRequest& request) {
    Transfer transfer;
    transfer.easy.reset(curl_easy_init());
    if (!transfer.easy || !configure(transfer, request)) {
        return failed("io: the HTTP client could not be set up", false);
    }
    if (curl_multi_add_handle(multi, transfer.easy.get()) != CURLM_OK) {
        return failed("io: the HTTP client could not be set up", false);
    }
    // Declared after transfer, so it is destroyed first and the easy handle leaves the multi
    // handle before it is released.
    const Attachment attachment{multi, transfer.easy.get()};
    const std::optional<CURLcode> code =
        drive(multi, transfer.easy.get(), request.deadline, request.stop);
    // Checked before the code: drive returns nullopt for a stop and a timeout alike, and a stop
    // also overrides a result that arrived just then.
    if (request.stop.stop_requested()) return failed(kAbandonedText, false);
    if (!code) return failed(kTimeoutText, transfer.tracker.final_block_done());
    return finished(transfer, *code, request);
}

}  // namespace zev
