#include "scripted_peer.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace zev::testing {

namespace {

#ifdef _WIN32
using Length = int;
constexpr int kNoSignal = 0;
constexpr int kShutBoth = SD_BOTH;
constexpr Socket kNoSocket = INVALID_SOCKET;

// Winsock must be started before the first socket is made. The static local does this once, even
// with several threads, and a failed start makes every call return kNoSocket.
Socket open_socket() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? ::socket(AF_INET, SOCK_STREAM, 0) : kNoSocket;
}
void close_socket(Socket fd) {
    ::closesocket(fd);
}
int poll_sockets(pollfd* entries, unsigned long count, int timeout_ms) {
    return ::WSAPoll(entries, count, timeout_ms);
}
#else
using Length = std::size_t;
// Writing to a connection the client has closed then returns an error instead of raising SIGPIPE,
// which would end the whole test program.
constexpr int kNoSignal = MSG_NOSIGNAL;
constexpr int kShutBoth = SHUT_RDWR;
constexpr Socket kNoSocket = -1;

Socket open_socket() {
    return ::socket(AF_INET, SOCK_STREAM, 0);
}
void close_socket(Socket fd) {
    ::close(fd);
}
int poll_sockets(pollfd* entries, nfds_t count, int timeout_ms) {
    return ::poll(entries, count, timeout_ms);
}
#endif

// These limits keep a client that goes silent from holding a server thread forever.
constexpr auto kHeadReadLimit = 5s;
constexpr auto kStallLimit = 10s;
constexpr auto kRelayLimit = 10s;

// Port 0 lets the system choose a free port, which the callers read back with getsockname.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// send() may take only part of the bytes, so it is repeated from where it stopped. False means the
// connection failed or was closed.
bool send_all(Socket fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n =
            ::send(fd, bytes.data() + sent, static_cast<Length>(bytes.size() - sent), kNoSignal);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Also true when the other end has hung up or failed; the read that follows then reports it. A
// timeout gives false.
bool readable(Socket fd, int timeout_ms) {
    pollfd entry{fd, POLLIN, 0};
    return poll_sockets(&entry, 1, timeout_ms) > 0;
}

// Reads up to the blank line that ends a request head (bounded in size and time).
std::string read_head(Socket fd, const std::atomic<bool>& stop) {
    std::string head;
    const auto until = std::chrono::steady_clock::now() + kHeadReadLimit;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !stop &&
           std::chrono::steady_clock::now() < until) {
        // Waits in slices of 50 ms so that the stop flag and the time limit are looked at even
        // when nothing arrives.
        if (!readable(fd, 50)) continue;
        char buffer[4096];
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        // A client that closes early leaves a partial or empty head, which is still returned and
        // recorded.
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

}  // namespace

Step send(std::string bytes) {
    return {Step::Kind::send, std::move(bytes), {}};
}
Step wait(std::chrono::milliseconds delay) {
    return {Step::Kind::wait, {}, delay};
}
Step stall() {
    return {Step::Kind::stall, {}, {}};
}

// Each byte becomes a send followed by a wait, so "ab" gives four steps and the script ends with a
// pause.
Script drip(const std::string& bytes, std::chrono::milliseconds interval) {
    Script script;
    for (char c : bytes) {
        script.push_back(send(std::string(1, c)));
        script.push_back(wait(interval));
    }
    return script;
}

Script operator+(Script first, const Script& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// `headers` is either empty or whole lines, each with its CRLF. Connection: close matches run(),
// which closes after every answer, so each hop of a redirect needs a new connection.
std::string response(const std::string& status, const std::string& headers,
                     const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

std::string json_response(const std::string& body) {
    return response("200 OK", "Content-Type: application/json\r\n", body);
}

// In "GET /y HTTP/1.1" the spaces are at 3 and 6, which gives the two characters from 4 on: "/y".
// Without a space the result is empty; with only one, it is the rest of the head.
std::string request_target(const std::string& head) {
    const std::size_t first = head.find(' ');
    if (first == std::string::npos) return {};
    const std::size_t second = head.find(' ', first + 1);
    return head.substr(first + 1, second - first - 1);
}

// Binds without listening, only to have the system pick a free port, and reads the number before
// the socket is closed.
int closed_port() {
    const Socket fd = open_socket();
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close_socket(fd);
    return ntohs(address.sin_port);
}

// Only opens the listener. The thread cannot start here, because serve() is still pure virtual
// while the base is being constructed.
LoopbackServer::LoopbackServer() {
    listener_ = open_socket();
#ifndef _WIN32
    // (On Windows the option would let another socket take the port.)
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    sockaddr_in address = loopback(0);
    if (listener_ == kNoSocket ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        ::listen(listener_, 16)) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

// By now the derived part is gone, so its destructor must already have stopped the thread. The
// listener is closed after the join because run() polls it until then.
LoopbackServer::~LoopbackServer() {
    stop();
    if (listener_ != kNoSocket) close_socket(listener_);
}

void LoopbackServer::start() {
    thread_ = std::thread([this] { run(); });
}

// Can be called twice, as happens on every destruction: after the first join the thread is no
// longer joinable.
void LoopbackServer::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool LoopbackServer::pause(std::chrono::milliseconds delay) const {
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!stop_ && std::chrono::steady_clock::now() < until) {
        // Sleeps at most 10 ms at a time, so a long delay does not hold up stop().
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(delay, 10ms));
    }
    return !stop_;
}

// Returns a copy, since the server's thread may append while the caller is still reading.
std::vector<std::string> LoopbackServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::run() {
    while (!stop_) {
        if (!readable(listener_, 20)) continue;
        const Socket connection = ::accept(listener_, nullptr, nullptr);
        if (connection == kNoSocket) continue;
        const std::string head = read_head(connection, stop_);
        {
            const std::lock_guard lock(mutex_);
            // Recorded before serving, so a client that has its answer can count on finding its
            // request here.
            requests_.push_back(head);
        }
        serve(connection, head);
        ::shutdown(connection, kShutBoth);
        close_socket(connection);
    }
}

ScriptedPeer::ScriptedPeer(Script script)
    : ScriptedPeer([script](const std::string&) { return script; }) {}

// The responder has to be in place before start(), as the thread may call it at once.
ScriptedPeer::ScriptedPeer(Responder responder) : responder_(std::move(responder)) {
    start();
}

// Stops the thread while serve() and responder_ still exist.
ScriptedPeer::~ScriptedPeer() {
    stop();
}

std::string ScriptedPeer::base() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

void ScriptedPeer::serve(Socket connection, const std::string& head) {
    for (const Step& step : responder_(head)) {
        switch (step.kind) {
            case Step::Kind::send:
                if (!send_all(connection, step.bytes)) return;
                break;
            case Step::Kind::wait:
                if (!pause(step.delay)) return;
                break;
            case Step::Kind::stall:
                // Ends early when the server is stopped. Steps after a stall are not played,
                // because the connection is closed next.
                pause(std::chrono::duration_cast<std::chrono::milliseconds>(kStallLimit));
                return;
        }
    }
}

TunnelProxy::TunnelProxy(int connect_status, int forward_port)
    : connect_status_(connect_status), forward_port_(forward_port) {
    start();
}

TunnelProxy::~TunnelProxy() {
    stop();
}

std::string TunnelProxy::address() const {
    return "127.0.0.1:" + std::to_string(port());
}

void TunnelProxy::serve(Socket connection, const std::string& head) {
    const std::string target = request_target(head);
    const std::size_t colon = target.rfind(':');
    // A refusal ends here, before a connection to the target is opened.
    if (!head.starts_with("CONNECT ") || colon == std::string::npos || connect_status_ != 200) {
        send_all(connection, "HTTP/1.1 " + std::to_string(connect_status_) +
                                 " Refused\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    const Socket upstream = open_socket();
    // Only the port of the target is used: "servidor.invalid:80" gives 80, unless a forward port
    // takes its place.
    const int port = forward_port_ != 0 ? forward_port_ : std::atoi(target.c_str() + colon + 1);
    sockaddr_in address = loopback(port);
    if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        send_all(connection, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        close_socket(upstream);
        return;
    }
    send_all(connection, "HTTP/1.1 200 Connection established\r\n\r\n");
    const auto until = std::chrono::steady_clock::now() + kRelayLimit;
    bool open = true;
    while (open && !stopping() && std::chrono::steady_clock::now() < until) {
        pollfd ends[2] = {{connection, POLLIN, 0}, {upstream, POLLIN, 0}};
        if (poll_sockets(ends, 2, 20) <= 0) continue;
        for (int i = 0; i < 2 && open; ++i) {
            // A hang-up or an error counts too; recv() then returns 0 or less and ends the relay.
            if (ends[i].revents == 0) continue;
            char buffer[16384];
            const auto n = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
            // Passes the bytes to the opposite end. As soon as either side closes or fails, both
            // directions stop.
            open =
                n > 0 && send_all(ends[1 - i].fd, std::string(buffer, static_cast<std::size_t>(n)));
        }
    }
    // Closes only the socket opened here; the client's connection belongs to run().
    close_socket(upstream);
}

}  // namespace zev::testing
