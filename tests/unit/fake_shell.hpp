// A shell without a display: windows record what the host asks of them, and the app's window
// creation can be made to fail.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/startup.hpp"

namespace zev::test_shell {

// Records operations through note(), and each of them returns whether the window is open and not
// failing. Both flags are public, so a test can switch a window to failure halfway through.
class FakeWindow : public shell::Window {
  public:
    explicit FakeWindow(shell::WindowDescription d) : description(std::move(d)) {}
    const std::string& label() const override { return description.label; }
    bool navigate(std::string_view url) override { return note("navigate " + std::string(url)); }
    bool leave_to(std::string_view url) override { return note("leave_to " + std::string(url)); }
    bool reload() override { return note("reload"); }
    bool evaluate(std::string_view script) override {
        return note("evaluate " + std::string(script));
    }
    bool set_title(std::string_view t) override {
        // A refused title leaves the earlier one in place. Titles do not go through note(), so
        // calls has no entry for them.
        if (open && !fail) title = t;
        return open && !fail;
    }
    bool show() override { return note("show"); }
    bool focus() override { return note("focus"); }
    bool is_open() const override { return open; }

    shell::WindowDescription description;
    std::string title;
    // What was asked of the window, in order, also when it failed.
    std::vector<std::string> calls;
    bool open = true;
    // Every operation fails, as on a window whose web view has gone.
    bool fail = false;

  private:
    bool note(std::string call) {
        calls.push_back(std::move(call));
        return open && !fail;
    }
};

class FakeApp : public shell::RunnableApp {
  public:
    Result<shell::WindowRef> create_window(shell::WindowDescription description) override {
        // Fails before anything is stored, so windows still holds just the ones that were really
        // created.
        if (fail_windows) return Error{"no window today"};
        windows.push_back(std::make_shared<FakeWindow>(std::move(description)));
        return shell::WindowRef(windows.back());
    }
    shell::WindowRef window(std::string_view label) override {
        // Closed windows are skipped, so a label can be used again after its window has closed.
        // Among open windows with the same label, the earliest created wins.
        for (auto& w : windows)
            if (w->open && w->label() == label) return w;
        return nullptr;
    }
    PostToUi poster() const override {
        // Runs the task at once on the calling thread. Its effects are visible when the post
        // returns, and a task posted from within another runs nested in it, not after it.
        return [](std::function<void()> task) { task(); };
    }
    void exit(int status) override {
        // Windows are closed but stay in the vector, so their calls and titles can still be read
        // afterwards.
        for (auto& w : windows)
            w->open = false;
        exit_status = status;
    }
    void name_server(std::string_view base_url, std::string_view nickname) override {
        named.emplace_back(base_url, nickname);
    }
    void set_menu(shell::Menu m) override {
        menu = std::move(m);
        menu_set = true;
    }
    int run(std::function<void()> on_ready) override {
        // There is no event loop: run() ends as soon as on_ready does. The status is read after
        // the callback, so exit(3) inside on_ready makes run() return 3.
        ran = true;
        on_ready();
        return exit_status;
    }

    std::vector<std::shared_ptr<FakeWindow>> windows;
    shell::Menu menu;
    std::vector<std::pair<std::string, std::string>> named;
    bool fail_windows = false;
    // Tells a menu that was set empty from one that was never set.
    bool menu_set = false;
    bool ran = false;
    int exit_status = 0;
};

}  // namespace zev::test_shell
