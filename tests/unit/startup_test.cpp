// The start-up sequence and the main window's settings, through a shell whose operations can be
// made to fail.
#include "shell/startup.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "core/identity.hpp"
#include "core/init_script.hpp"
#include "fake_shell.hpp"
#include "host/host.hpp"
#include "host/main_window.hpp"

namespace {

using namespace zev;

using test_shell::FakeApp;
using test_shell::FakeWindow;

// Hands the start-up sequence a view of a FakeApp that the test keeps after start() returns.
class BorrowedApp : public shell::RunnableApp {
  public:
    // Keeps a reference only, so the FakeApp must outlive this wrapper.
    explicit BorrowedApp(FakeApp& app) : app_(app) {}
    Result<shell::WindowRef> create_window(shell::WindowDescription d) override {
        return app_.create_window(std::move(d));
    }
    shell::WindowRef window(std::string_view label) override { return app_.window(label); }
    PostToUi poster() const override { return app_.poster(); }
    void exit(int status) override { app_.exit(status); }
    void name_server(std::string_view base_url, std::string_view nickname) override {
        app_.name_server(base_url, nickname);
    }
    void set_menu(shell::Menu menu) override { app_.set_menu(std::move(menu)); }
    int run(std::function<void()> on_ready) override { return app_.run(std::move(on_ready)); }

  private:
    FakeApp& app_;
};

// Runs shell::start once against a FakeApp and keeps what the test wants to look at afterwards:
// the app's state and the text written to the error stream.
struct Harness {
    FakeApp app;
    bool create_fails = false;
    std::string errors;

    int start(const shell::Builder& builder) {
        std::ostringstream stream;
        // start() gets a factory rather than a ready app, so a failure to build the app goes
        // through the same path as in a real start.
        const int status = shell::start(
            [this](const shell::Configuration&,
                   const shell::Builder&) -> Result<std::unique_ptr<shell::RunnableApp>> {
                if (create_fails) return Error{"cannot open the display"};
                // start() owns and destroys only this wrapper; harness.app lives on, so its
                // windows and flags can still be checked.
                return std::unique_ptr<shell::RunnableApp>(std::make_unique<BorrowedApp>(app));
            },
            builder, host::configuration(false), stream);
        errors = stream.str();
        return status;
    }
};

// A build failure is reported with the application's own Portuguese prefix, then the factory's
// error text and a line end.
TEST(Startup, FailedBuildEndsWith101BeforeAnyWindow) {
    Harness harness;
    harness.create_fails = true;
    EXPECT_EQ(harness.start(host::builder()), 101);
    EXPECT_EQ(harness.errors, "o aplicativo ZEV não abriu: cannot open the display\n");
    EXPECT_FALSE(harness.app.ran);
    EXPECT_TRUE(harness.app.windows.empty());
}

TEST(Startup, FailingMenuConstructorFailsTheBuild) {
    bool setup_ran = false;
    shell::Builder builder = host::builder();
    builder.menu = [](shell::App&) -> Result<shell::Menu> { return Error{"menu broke"}; };
    // Replaces the real setup with one that only records its call, to prove that a menu error ends
    // the start before setup.
    builder.setup = [&](shell::App&) -> Status {
        setup_ran = true;
        return Done{};
    };
    Harness harness;
    EXPECT_EQ(harness.start(builder), 101);
    EXPECT_EQ(harness.errors, "o aplicativo ZEV não abriu: menu broke\n");
    EXPECT_FALSE(setup_ran);
    EXPECT_FALSE(harness.app.ran);
    EXPECT_TRUE(harness.app.windows.empty());
}

// The window is created during setup, so this failure carries the "Failed to setup app: " prefix,
// not the one for a failed build, with the same status 101.
TEST(Startup, MainWindowThatCannotBeCreatedEndsWith101) {
    Harness harness;
    harness.app.fail_windows = true;
    EXPECT_EQ(harness.start(host::builder()), 101);
    EXPECT_EQ(harness.errors, "Failed to setup app: no window today\n");
    EXPECT_TRUE(harness.app.windows.empty());
}

TEST(Startup, FailingSetupClosesWhatItOpened) {
    shell::Builder builder = host::builder();
    std::shared_ptr<FakeWindow> opened;
    builder.setup = [&](shell::App& app) -> Status {
        auto w = app.create_window(host::shared_description(app, "principal", "index.html"));
        // This second owner keeps the window object alive after start() has ended, so its open
        // flag can be read below.
        opened = std::static_pointer_cast<FakeWindow>(w.value());
        // Fails after a window was opened: start() has to close it rather than leave it behind.
        return Error{"then it broke"};
    };
    Harness harness;
    EXPECT_EQ(harness.start(builder), 101);
    EXPECT_EQ(harness.errors, "Failed to setup app: then it broke\n");
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->open);
}

TEST(Startup, NormalStartInstallsTheMenuAndOpensOnlyTheMainWindow) {
    Harness harness;
    // -1 tells a menu constructor that was never called from one called with no window open, which
    // gives 0.
    int windows_at_menu_time = -1;
    shell::Builder builder = host::builder();
    // Copied before builder.menu is overwritten, because the replacement counts the windows and
    // then calls the real constructor.
    const auto menu = builder.menu;
    builder.menu = [&](shell::App& app) {
        windows_at_menu_time = static_cast<int>(harness.app.windows.size());
        return menu(app);
    };
    const int status = harness.start(builder);
    FakeApp& app = harness.app;

    EXPECT_EQ(status, 0);
    EXPECT_EQ(harness.errors, "");
    EXPECT_EQ(windows_at_menu_time, 0);
    EXPECT_TRUE(app.menu_set);
    ASSERT_EQ(app.windows.size(), 1u);

    const shell::WindowDescription& main = app.windows[0]->description;
    EXPECT_EQ(main.label, "principal");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "ZEV");
    // ASSERT, not EXPECT: the lines below dereference both optionals.
    ASSERT_TRUE(main.inner_size && main.min_inner_size);
    EXPECT_EQ(main.inner_size->width, 1600);
    EXPECT_EQ(main.inner_size->height, 950);
    EXPECT_EQ(main.min_inner_size->width, 1100);
    EXPECT_EQ(main.min_inner_size->height, 700);
    ASSERT_EQ(main.init_scripts.size(), 1u);
    EXPECT_EQ(main.init_scripts[0].source, kInitScript);
    // The script is meant for the top document only, not for frames inside it.
    EXPECT_TRUE(main.init_scripts[0].top_frame_only);
    EXPECT_FALSE(main.drag_drop_handling);
    EXPECT_TRUE(main.on_document_title && main.on_new_window);
}

TEST(MainWindow, DocumentTitleReplacesTheWindowTitleExactly) {
    FakeWindow window(shell::WindowDescription{});
    // Outer spaces are kept, and an empty title replaces the previous one instead of being
    // skipped.
    for (const char* title : {"ZEV GC", "  Tela 1 — Título  ", ""}) {
        host::on_document_title(window, title);
        EXPECT_EQ(window.title, title);
    }
    window.open = false;  // a window already gone: ignored
    host::on_document_title(window, "depois");
    // Still the empty title left by the loop's last round, so "depois" never reached the window.
    EXPECT_EQ(window.title, "");
}

TEST(MainWindow, DocumentTitleLosesControlCharacters) {
    FakeWindow window(shell::WindowDescription{});
    // The bell and the escape character vanish while the line end becomes a space. The "[5m" after
    // the escape is printable text, so it stays.
    host::on_document_title(window, "Alerta\a\x1b[5m\nagora");
    EXPECT_EQ(window.title, "Alerta[5m agora");
}

}  // namespace
