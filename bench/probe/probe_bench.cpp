// Median time of one probe against a loopback server that answers {"papel":"gc"}, next to
// the median of a bare libcurl easy GET of the same URL, measured alternately in one run.
// Usage: probe_bench [runs]   (default 2000)
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/curl_handle.hpp"
#include "core/probe.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every request head with the same response and closes, one connection at a time.
class GcServer {
  public:
    // The port is left at zero, so the system picks a free one and getsockname() reads it back.
    // The thread starts last because run() uses the listener; a client that connects earlier waits
    // in the listen queue.
    GcServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 64) != 0) {
            std::perror("listen");
            std::exit(1);
        }
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~GcServer() {
        // The flag comes first, then the join, and the listener is closed last because the thread
        // may still be polling it.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    void run() {
        // Content-Length must match the body: {"papel":"gc"} is 14 bytes. A change to one needs a
        // change to the other, and to the text bare_get() compares.
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 14\r\n"
            "Connection: close\r\n\r\n{\"papel\":\"gc\"}";
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            // A timeout and an error both lead back to the test of stop_, so an idle server
            // notices the stop within about 50 ms.
            if (::poll(&entry, 1, 50) <= 0) continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            std::string head;
            char buffer[4096];
            // The head may arrive in several pieces, so it is gathered until the blank line. The
            // size test stops a head that never ends.
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it while the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// libcurl treats a return value other than the number of bytes offered as a write error and aborts
// the transfer.
size_t keep_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The plain way: one easy handle, curl_easy_perform, nothing else checked.
bool bare_get(const std::string& url) {
    // A new handle for each call means a new connection each time, so no connection is reused
    // between samples.
    zev::curl::Easy easy(curl_easy_init());
    std::string body;
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, keep_body);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
    return curl_easy_perform(easy.get()) == CURLE_OK && body == R"({"papel":"gc"})";
}

// Sorts its own copy, which must not be empty. An even count gives the upper of the two middle
// samples: 2000 samples give index 1000.
double median_us(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// A failed request ends the benchmark, so its time never enters a median.
template <typename Fn>
double time_us(Fn&& fn) {
    const auto start = Clock::now();
    if (!fn()) {
        std::fprintf(stderr, "a request failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, which keeps the sample lists
    // non-empty.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    zev::curl::ensure_global_init();
    GcServer server;
    const std::string base = server.base();
    const std::string url = base + "/api/papel";
    std::vector<double> probe;
    std::vector<double> bare;
    // These results are dropped, so first-use costs stay out of the samples.
    for (int i = 0; i < 50; ++i) {  // warm-up
        zev::consultar_papel(base);
        bare_get(url);
    }
    // Taking turns spreads any drift in the machine's load over both lists.
    for (int i = 0; i < runs; ++i) {
        probe.push_back(time_us([&] { return zev::consultar_papel(base).ok; }));
        bare.push_back(time_us([&] { return bare_get(url); }));
    }
    const double probe_median = median_us(probe);
    const double bare_median = median_us(bare);
    std::printf(
        "runs: %d\nconsultar_papel median: %.1f us\nbare curl GET median: %.1f us\n"
        "ratio: %.2f (target <= 1.5)\n",
        runs, probe_median, bare_median, probe_median / bare_median);
    return 0;
}
