// The app's probe runs from a module loaded on first use.
#include "host/probe_loader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <thread>

#include "env_guard.hpp"
#include "scripted_peer.hpp"

namespace {

using zev::host::ProbeLoader;

// The first candidate path does not exist, so success shows that the loader goes on to the next
// one in the list.
TEST(ProbeLoader, RunsTheProbeFromTheModule) {
    const zev::testing::EnvGuard no_proxy;
    zev::testing::ScriptedPeer peer(
        {zev::testing::send(zev::testing::json_response(R"({"papel":{"z":1,"a":[true,null]}})"))});
    ProbeLoader loader({"/nonexistent/zev-probe.so", ZEV_PROBE_MODULE});
    const zev::Reply reply = loader.testar_servidor(peer.base());
    ASSERT_TRUE(reply.ok) << reply.value;
    // The base URL as normalised, and papel unchanged, member order included.
    EXPECT_EQ(reply.value.dump(),
              "{\"base\":\"" + peer.base() + R"(","papel":{"z":1,"a":[true,null]}})");

    // The same loader is used again, now against a loopback port expected to have no listener, so
    // the module has to report a failed connection as well as an answer.
    const zev::Reply refused = loader.testar_servidor("127.0.0.1:1");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, "O servidor não respondeu (io: Connection refused).");
}

// The peer accepts the probe but never answers, so only the stop or the probe's own time limit can
// end it. The elapsed time tells the two apart.
TEST(ProbeLoader, AStopReachesTheProbeInsideTheModule) {
    const zev::testing::EnvGuard no_proxy;
    zev::testing::ScriptedPeer peer({zev::testing::stall()});
    ProbeLoader loader({ZEV_PROBE_MODULE});
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const zev::Reply reply = loader.testar_servidor(peer.base(), stop.get_token());
    const auto took = std::chrono::steady_clock::now() - start;
    // The thread uses stop by reference and must be joined before either goes out of scope.
    stopper.join();
    EXPECT_EQ(reply.value, "O servidor não respondeu (io: the probe was abandoned).");
    EXPECT_LT(took, std::chrono::seconds(2)) << "the probe ran on to its time limit";
}

TEST(ProbeLoader, AMissingOrBrokenModuleFailsEveryProbeWithItsReason) {
    ProbeLoader missing({"/nonexistent/zev-probe.so"});
    // The second round shows that a failed load gives the same reply again.
    for (int i = 0; i < 2; ++i) {
        const zev::Reply reply = missing.testar_servidor("127.0.0.1");
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.value,
                  "O servidor não respondeu (io: the HTTP client could not be loaded).");
    }

    const auto not_a_module = std::filesystem::temp_directory_path() / "zev-probe-test.so";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file. Because the file exists, the reply carries the system's reason after
    // a colon, unlike the missing module's.
    std::ofstream(not_a_module) << "not a shared object";
    ProbeLoader broken({not_a_module.string()});
    const zev::Reply reply = broken.testar_servidor("127.0.0.1");
    std::filesystem::remove(not_a_module);
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.value.get<std::string>().starts_with(
        "O servidor não respondeu (io: the HTTP client could not be loaded: "))
        << reply.value;
#ifdef _WIN32
    // The system's text, then its error number.
    EXPECT_TRUE(reply.value.get<std::string>().ends_with(" (error 193)).")) << reply.value;
#endif
}

}  // namespace
