// The host commands: dispatch by exact name, argument checks, and probes that run one at a
// time, in arrival order, off the calling thread.
#include "core/commands.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace zev;
using nlohmann::json;
using namespace std::chrono_literals;

// Stands in for the user-interface thread: tasks posted from the worker wait here. The worker
// thread may still be finishing a post when a test ends, so what it touches is shared.
class UiQueue {
  public:
    PostToUi poster() {
        return [state = state_](std::function<void()> task) {
            std::lock_guard lock(state->mutex);
            state->tasks.push_back(std::move(task));
            state->ready.notify_all();
        };
    }
    // Runs posted tasks until `count` have run; false if they do not come within the bound.
    bool run(std::size_t count) {
        for (std::size_t done = 0; done < count; ++done) {
            std::function<void()> task;
            {
                std::unique_lock lock(state_->mutex);
                if (!state_->ready.wait_for(lock, 10s, [&] { return !state_->tasks.empty(); }))
                    return false;
                task = std::move(state_->tasks.front());
                state_->tasks.erase(state_->tasks.begin());
            }
            task();
        }
        return true;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        std::vector<std::function<void()>> tasks;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

Reply call(Commands& commands, std::string_view name, const json& args, bool* handled = nullptr) {
    Reply reply{false, "unanswered"};
    const bool was_handled = commands.dispatch(name, args, [&](Reply r) { reply = std::move(r); });
    if (handled) *handled = was_handled;
    return reply;
}

TEST(Commands, ProdutoAnswersTheRoleKeyWhateverTheArguments) {
    UiQueue ui;
    Commands commands(ui.poster(), [](std::string_view, std::stop_token) {
        ADD_FAILURE() << "produto probes nothing";
        return Reply{};
    });
    for (const json& args : {json(), json::object(), json{{"x", 1}}, json::array({1})}) {
        const Reply reply = call(commands, "produto", args);
        EXPECT_TRUE(reply.ok);
        EXPECT_EQ(reply.value, "gc");
    }
}

// The local page's relay gives these answers without asking: they must be dispatch's own.
TEST(Commands, ConstantAnswersAreWhatDispatchAnswers) {
    UiQueue ui;
    Commands commands(ui.poster(), [](std::string_view, std::stop_token) { return Reply{}; });
    const json answers = constant_answers();
    ASSERT_TRUE(answers.is_object());
    EXPECT_EQ(answers, (json{{"produto", "gc"}}));
    for (const auto& [name, value] : answers.items()) {
        const Reply reply = call(commands, name, json());
        EXPECT_TRUE(reply.ok) << name;
        EXPECT_EQ(reply.value, value) << name;
    }
}

TEST(Commands, NamesAreExactAndCaseSensitive) {
    UiQueue ui;
    int probes = 0;
    Commands commands(ui.poster(), [&](std::string_view, std::stop_token) {
        ++probes;
        return Reply{true, nullptr};
    });
    for (const char* name : {"Produto", "PRODUTO", "produto ", "Testar_servidor", "testar", ""}) {
        bool handled = true;
        const Reply reply = call(commands, name, json{{"endereco", "x"}}, &handled);
        EXPECT_FALSE(handled) << name;
        EXPECT_EQ(reply.value, "unanswered") << name;
    }
    EXPECT_EQ(probes, 0);
}

TEST(Commands, TestarServidorRefusesAMissingOrNonTextEnderecoWithoutProbing) {
    UiQueue ui;
    int probes = 0;
    Commands commands(ui.poster(), [&](std::string_view, std::stop_token) {
        ++probes;
        return Reply{true, nullptr};
    });
    const json cases[] = {json(), json::object(), json{{"Endereco", "x"}}, json{{"endereco", 7}},
                          json{{"endereco", nullptr}}, json{{"endereco", json::array()}},
                          json::array({"192.168.1.140"}), json("192.168.1.140"),
                          // cut short at the NUL, the address would name another resource
                          json{{"endereco", std::string("127.0.0.1:1/ok\0/x", 16)}},
                          json{{"endereco", std::string(1, '\0')}}};
    for (const json& args : cases) {
        const Reply reply = call(commands, "testar_servidor", args);
        EXPECT_FALSE(reply.ok) << args;
        EXPECT_EQ(reply.value, "Argumento inválido: endereco precisa ser um texto.") << args;
    }
    EXPECT_EQ(probes, 0);
}

TEST(Commands, ProbesRunOneAtATimeInArrivalOrderAndAnswerThroughThePost) {
    UiQueue ui;
    std::atomic<int> running = 0, most_at_once = 0;
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> on_caller_thread = false;
    Commands commands(ui.poster(), [&](std::string_view endereco, std::stop_token) {
        if (std::this_thread::get_id() == caller) on_caller_thread = true;
        const int now = ++running;
        most_at_once = std::max(most_at_once.load(), now);
        std::this_thread::sleep_for(5ms);
        --running;
        return Reply{true, std::string(endereco)};
    });

    std::vector<std::string> answered;
    for (int i = 0; i < 8; ++i) {
        commands.dispatch("testar_servidor", json{{"endereco", std::to_string(i)}},
                          [&](Reply reply) { answered.push_back(reply.value.get<std::string>()); });
    }
    EXPECT_TRUE(answered.empty());  // nothing answers before the UI thread runs the replies
    ASSERT_TRUE(ui.run(8));
    EXPECT_EQ(answered, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(most_at_once, 1);
    EXPECT_FALSE(on_caller_thread);
}

TEST(Commands, AFulfilledOpeningWithANicknameNamesItsServerBeforeTheReply) {
    UiQueue ui;
    std::vector<std::pair<std::string, std::string>> named;
    Commands commands(
        ui.poster(),
        [](std::string_view endereco, std::stop_token) {
            if (endereco == "fora")
                return Reply{false, "O servidor não respondeu (timeout: global)."};
            return Reply{
                true, json{{"base", "http://" + std::string(endereco) + ":8080"}, {"papel", "gc"}}};
        },
        [&](std::string_view base, std::string_view apelido) {
            named.emplace_back(base, apelido);
        });
    struct Case {
        json args;
        std::vector<std::pair<std::string, std::string>> named;
    };
    const Case cases[] = {
        {{{"endereco", "a"}, {"apelido", "GC do estúdio"}}, {{"http://a:8080", "GC do estúdio"}}},
        {{{"endereco", "b"}, {"apelido", ""}}, {{"http://b:8080", ""}}},
        // No nickname given (the adding's own check, another caller): nothing is named.
        {{{"endereco", "c"}}, {}},
        {{{"endereco", "d"}, {"apelido", 7}}, {}},
        // A failed probe names nothing.
        {{{"endereco", "fora"}, {"apelido", "Fora do ar"}}, {}},
    };
    for (const Case& c : cases) {
        named.clear();
        bool replied_after_naming = false;
        commands.dispatch("testar_servidor", c.args,
                          [&](Reply) { replied_after_naming = named == c.named; });
        EXPECT_TRUE(named.empty());  // on the user-interface thread only
        ASSERT_TRUE(ui.run(1));
        EXPECT_EQ(named, c.named) << c.args.dump();
        EXPECT_TRUE(replied_after_naming) << c.args.dump();
    }
}

#ifdef _WIN32
// Tells whether the thread that called watch() has ended, from a handle of it: with mingw's
// threads a thread_local that has a destructor reads freed memory as its thread ends.
class ThreadEndWatch {
  public:
    ThreadEndWatch() = default;
    ThreadEndWatch(const ThreadEndWatch&) = delete;
    ThreadEndWatch& operator=(const ThreadEndWatch&) = delete;
    ~ThreadEndWatch() {
        if (thread_) CloseHandle(thread_);
    }
    void watch() {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread_,
                        SYNCHRONIZE, FALSE, 0);
    }
    bool ended() const { return thread_ && WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }

  private:
    HANDLE thread_ = nullptr;
};
#else
// Set by the watched thread; its destructor runs when that thread ends.
struct ThreadEndFlag {
    std::shared_ptr<std::atomic<bool>> ended;
    ~ThreadEndFlag() {
        if (ended) *ended = true;
    }
};
thread_local ThreadEndFlag thread_end_flag;

// Tells whether the thread that called watch() has ended, thread-local state included.
class ThreadEndWatch {
  public:
    void watch() { thread_end_flag.ended = ended_; }
    bool ended() const { return *ended_; }

  private:
    std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
};
#endif

TEST(Commands, ReleasingTheCommandsStopsTheRunningProbeAndEndsItsThread) {
    UiQueue ui;
    ThreadEndWatch probe_thread;
    std::atomic<int> started = 0;
    std::atomic<bool> saw_stop = false;
    const auto released_at = [&] {
        Commands commands(ui.poster(), [&](std::string_view, std::stop_token stop) {
            probe_thread.watch();
            ++started;
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait_for(lock, stop, 20s, [] { return false; });
            saw_stop = stop.stop_requested();
            return Reply{false, "abandoned"};
        });
        commands.dispatch("testar_servidor", json{{"endereco", "a"}}, [](Reply) {});
        commands.dispatch("testar_servidor", json{{"endereco", "b"}}, [](Reply) {});
        for (int i = 0; i < 1000 && started == 0; ++i)
            std::this_thread::sleep_for(10ms);
        return std::chrono::steady_clock::now();
    }();
    const auto waited = std::chrono::steady_clock::now() - released_at;

    // The thread, thread-local state included, ended before the commands were gone: nothing
    // of it can run while the process exits.
    EXPECT_TRUE(probe_thread.ended());
    EXPECT_TRUE(saw_stop);
    EXPECT_EQ(started, 1) << "the queued probe was dropped";
    EXPECT_LT(waited, 5s) << "the running probe was waited for instead of stopped";
}

TEST(Commands, OnlyTheLocalOriginIsAdmitted) {
    EXPECT_TRUE(is_local_origin("zev://localhost"));
    for (const char* origin : {"", "null", "http://127.0.0.1:8080", "zev://localhost.evil",
                               "zev://other", "ZEV://localhost", "zev://localhost/", "file://"})
        EXPECT_FALSE(is_local_origin(origin)) << origin;
}

}  // namespace
