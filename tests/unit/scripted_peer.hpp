// Loopback test servers for the probe: a peer that plays a script on raw sockets and records
// what it received, and a CONNECT proxy that tunnels to 127.0.0.1.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zev::testing {

using namespace std::chrono_literals;

struct Step {
    enum class Kind { send, wait, stall } kind = Kind::send;
    std::string bytes;
    std::chrono::milliseconds delay{0};
};

using Script = std::vector<Step>;

#ifdef _WIN32
using Socket = std::uintptr_t;  // Winsock's SOCKET
#else
using Socket = int;
#endif

Step send(std::string bytes);
Step wait(std::chrono::milliseconds delay);
// Holds the connection open, sending nothing, until the peer is destroyed.
Step stall();
// `bytes` one byte at a time, `interval` apart.
Script drip(const std::string& bytes, std::chrono::milliseconds interval);
Script operator+(Script first, const Script& second);

// "HTTP/1.1 <status>" with the given header lines, Content-Length and Connection: close.
std::string response(const std::string& status, const std::string& headers,
                     const std::string& body);
std::string json_response(const std::string& body);

// A listening socket on 127.0.0.1 with an ephemeral port, served by one thread that takes
// the connections one after the other.
class LoopbackServer {
  public:
    LoopbackServer();
    virtual ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // The request heads received so far, one per connection, raw bytes.
    std::vector<std::string> requests() const;

  protected:
    void start();
    // Called for each connection, after the request head has been read and recorded.
    virtual void serve(Socket connection, const std::string& head) = 0;
    bool stopping() const { return stop_; }
    // Sleeps up to `delay`, waking early when the server stops. False when stopping.
    bool pause(std::chrono::milliseconds delay) const;
    // Must be called first thing in the destructor of a derived class.
    void stop();

  private:
    void run();

    Socket listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// Plays a script for every connection; the responder can choose it from the request head.
class ScriptedPeer : public LoopbackServer {
  public:
    using Responder = std::function<Script(const std::string& head)>;
    explicit ScriptedPeer(Script script);
    explicit ScriptedPeer(Responder responder);
    ~ScriptedPeer() override;

    // "http://127.0.0.1:<port>"
    std::string base() const;

  private:
    void serve(Socket connection, const std::string& head) override;
    Responder responder_;
};

// Answers CONNECT with `connect_status`; on 200 it connects to 127.0.0.1 at the requested
// port (or at `forward_port` when it is not 0), whatever host was named, and relays bytes
// both ways.
class TunnelProxy : public LoopbackServer {
  public:
    explicit TunnelProxy(int connect_status = 200, int forward_port = 0);
    ~TunnelProxy() override;

    // "127.0.0.1:<port>", without a scheme.
    std::string address() const;

  private:
    void serve(Socket connection, const std::string& head) override;
    int connect_status_;
    int forward_port_;
};

// The request line's target ("/api/papel" in "GET /api/papel HTTP/1.1").
std::string request_target(const std::string& head);

// A port on 127.0.0.1 that nothing listens on.
int closed_port();

}  // namespace zev::testing
