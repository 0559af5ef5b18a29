// Pop-up routing: the label of a requested address, and reuse or creation of its window.
#include <gtest/gtest.h>

#include "core/identity.hpp"
#include "core/init_script.hpp"
#include "core/popup_address.hpp"
#include "core/popup_label.hpp"
#include "fake_shell.hpp"
#include "host/popups.hpp"

namespace {

using namespace zev;
using test_shell::FakeApp;
using test_shell::FakeWindow;

// Each row is checked in two stages: url_path must turn url into path, and popup_label must turn
// that path into label.
struct LabelCase {
    const char* url;  // as the engine serialises it
    const char* path;
    const char* label;
};

// There is no trailing slash, so a test appends a path that starts with "/", or "" for an address
// without any path.
constexpr const char* kBase = "http://192.168.1.140:8080";

// The label is "j" plus the path, with each character other than an ASCII letter or digit turned
// into "-" and the dashes at both ends dropped. "/_x_/" becomes "--x--" and then "jx", while
// "/a%20b/" keeps the digits of its escape and gives "ja-20b". Server, query and fragment play no
// part, so the two diario.html rows share one label although their hosts differ.
const LabelCase kLabels[] = {
    {"http://192.168.1.140:8080/x?y=1", "/x", "jx"},
    {"http://192.168.1.140:8080/_x_/#topo", "/_x_/", "jx"},
    {"http://192.168.1.140:8080/", "/", "j"},
    {"http://192.168.1.140:8080", "/", "j"},
    {"http://192.168.1.140:8080/relatorios/diario.html?d=3", "/relatorios/diario.html",
     "jrelatorios-diario-html"},
    {"http://10.0.0.7:8080/relatorios/diario.html", "/relatorios/diario.html",
     "jrelatorios-diario-html"},
    {"http://192.168.1.140:8080/a%20b/", "/a%20b/", "ja-20b"},
    {"http://192.168.1.140:8080/a%C3%A7%C3%A3o", "/a%C3%A7%C3%A3o", "ja-C3-A7-C3-A3o"},
    {"http://192.168.1.140:8080/A", "/A", "jA"},
    {"about:blank", "blank", "jblank"},
    // Beyond the examples: runs are not merged, and a fragment may hold "?".
    {"http://h:1/-.%_~-/a#b?c", "/-.%_~-/a", "ja"},
    {"http://h:1?q=/x", "/", "j"},
};

// The second check feeds popup_label the path just computed, not the table's, so a wrong path can
// fail both lines.
TEST(PopupLabel, ExamplesFromAddressToLabel) {
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(url_path(c.url), c.path);
        EXPECT_EQ(popup_label(url_path(c.url)), c.label);
    }
}

// In the first case four bytes make two characters, so the result has two dashes, not four. The
// literal further down is split before "b" because a hex escape takes in every hex digit that
// follows it.
TEST(PopupLabel, OneDashPerCharacterNotPerByte) {
    // A path the engine did not percent-encode: "ç" and "ã" are two bytes each.
    EXPECT_EQ(popup_label("/a\xC3\xA7\xC3\xA3o"), "ja--o");
    // These three bytes form one leading character, and its dash is trimmed together with the one
    // from the slash.
    EXPECT_EQ(popup_label("/\xE2\x80\xA6x"), "jx");
    // Bytes that start no character count one each.
    EXPECT_EQ(popup_label("/a\xFF\xFE"
                          "b"),
              "ja--b");
    // An empty path leaves the bare prefix, the same label that "/" gets.
    EXPECT_EQ(popup_label(""), "j");
    EXPECT_EQ(popup_label("/Relatorio"), "jRelatorio");
    // The prefix turns this path into "jprincipal". If it equalled the main window's label, a page
    // at that path could be routed into the main window.
    EXPECT_NE(popup_label("/principal"), kMainLabel);
}

// Size, position and admit_new_window keep their defaults, so most tests here also cover a request
// that carries no admission callback.
shell::NewWindowRequest request(std::string url) {
    shell::NewWindowRequest r;
    r.url = std::move(url);
    return r;
}

TEST(PopupRouting, FirstRequestCreatesASecondaryWindowUnderItsLabel) {
    FakeApp app;
    shell::NewWindowRequest r = request(std::string(kBase) + "/x?y=1");
    r.size = shell::Size{300, 200};
    r.position = shell::Point{40, 60};
    const shell::NewWindowAnswer answer = host::on_new_window(app, r);

    ASSERT_EQ(app.windows.size(), 1u);
    // The answer hands back the same window that was created, not merely a sign of success.
    EXPECT_EQ(answer.window, app.windows[0]);
    const shell::WindowDescription& made = app.windows[0]->description;
    EXPECT_EQ(made.label, "jx");
    EXPECT_EQ(made.url, "about:blank");  // the hand-over loads the requested page
    EXPECT_EQ(made.title, "ZEV");
    // The count is asserted first because the next line indexes the list.
    ASSERT_EQ(made.init_scripts.size(), 1u);
    EXPECT_EQ(made.init_scripts[0].source, kInitScript);
    EXPECT_FALSE(made.drag_drop_handling);
    ASSERT_TRUE(made.inner_size);
    EXPECT_EQ(made.inner_size->width, 1600);  // the requested size is replaced
    EXPECT_EQ(made.inner_size->height, 950);
    EXPECT_FALSE(made.min_inner_size);
    ASSERT_TRUE(made.position);
    EXPECT_EQ(made.position->x, 40);
    EXPECT_EQ(made.position->y, 60);
    EXPECT_TRUE(made.requested_position);
    // A secondary window needs its own handler for new windows, or requests made from inside it
    // would not be routed by label.
    EXPECT_TRUE(made.on_document_title && made.on_new_window);
    // Creation alone logs no navigate, show or focus; those steps belong to reuse.
    EXPECT_TRUE(app.windows[0]->calls.empty());
}

TEST(PopupRouting, RequestForAnOpenLabelNavigatesShowsFocusesAndRefuses) {
    FakeApp app;
    host::on_new_window(app, request(std::string(kBase) + "/x?y=1"));
    // Another server, another query, a fragment: still the jx window.
    const std::string again = "http://10.0.0.7:8080/x?y=2#fim";
    // The answer holds no window because the one already open has taken over the address.
    EXPECT_FALSE(host::on_new_window(app, request(again)).window);
    ASSERT_EQ(app.windows.size(), 1u);
    // Only the label ignores query and fragment: the navigation receives the full requested
    // address. The order of the three steps is part of the check.
    EXPECT_EQ(app.windows[0]->calls,
              (std::vector<std::string>{"navigate " + again, "show", "focus"}));
}

TEST(PopupRouting, FailuresOfAReusedWindowStillRunEveryStepAndRefuse) {
    FakeApp app;
    host::on_new_window(app, request(std::string(kBase) + "/x"));
    // From here the window's operations fail. Three logged calls show that a failed step does not
    // stop the later ones, and the unchanged window count shows that no replacement is made.
    app.windows[0]->fail = true;
    EXPECT_FALSE(host::on_new_window(app, request(std::string(kBase) + "/x?z")).window);
    EXPECT_EQ(app.windows[0]->calls.size(), 3u);
    EXPECT_EQ(app.windows.size(), 1u);
}

TEST(PopupRouting, LabelsDecideWhichWindowsExist) {
    FakeApp app;
    // "/" and "" both give "j", and the second "/relatorio" finds the window of the first, while
    // the capital in "/Relatorio" makes a separate label. With about:blank added below, seven
    // requests leave five windows.
    for (const char* path : {"/", "", "/Relatorio", "/relatorio", "/relatorio", "/_x_/"})
        host::on_new_window(app, request(std::string(kBase) + path));
    host::on_new_window(app, request("about:blank"));
    std::vector<std::string> labels;
    for (const auto& w : app.windows)
        labels.push_back(w->label());
    EXPECT_EQ(labels, (std::vector<std::string>{"j", "jRelatorio", "jrelatorio", "jx", ""}));
}

TEST(PopupRouting, AClosedWindowsLabelIsFreeAgainAndTheMainWindowIsNeverReached) {
    FakeApp app;
    shell::WindowDescription main;
    main.label = kMainLabel;
    // The main window is created directly, without routing, and so sits at index 0 with an empty
    // call log.
    app.create_window(main);
    host::on_new_window(app, request(std::string(kBase) + "/principal"));
    EXPECT_TRUE(app.windows[0]->calls.empty());
    ASSERT_EQ(app.windows.size(), 2u);
    EXPECT_EQ(app.windows[1]->label(), "jprincipal");

    // The fake keeps a closed window in its list, so the replacement raises the count to three,
    // and the closed one must receive no calls.
    app.windows[1]->open = false;
    EXPECT_TRUE(host::on_new_window(app, request(std::string(kBase) + "/principal")).window);
    ASSERT_EQ(app.windows.size(), 3u);
    EXPECT_TRUE(app.windows[1]->calls.empty());
}

// A failed creation comes back as an answer without a window, and nothing is left in the list.
TEST(PopupRouting, AWindowThatCannotBeMadeRefusesSilently) {
    FakeApp app;
    app.fail_windows = true;
    EXPECT_FALSE(host::on_new_window(app, request(std::string(kBase) + "/x")).window);
    EXPECT_TRUE(app.windows.empty());
}

TEST(PopupRouting, SecondaryWindowsRouteTheirOwnRequestsTheSameWay) {
    FakeApp app;
    host::on_new_window(app, request(std::string(kBase) + "/x"));
    // This handler belongs to the first popup, so the calls below enter routing from that window
    // and not from the test.
    const auto& from_popup = app.windows[0]->description.on_new_window;
    from_popup(request(std::string(kBase) + "/y"));
    // The path is "/x" again, so the popup's request resolves to the popup itself, which navigates
    // instead of opening another window.
    EXPECT_FALSE(from_popup(request(std::string(kBase) + "/x?de=jx")).window);
    ASSERT_EQ(app.windows.size(), 2u);
    EXPECT_EQ(app.windows[1]->label(), "jy");
    EXPECT_EQ(app.windows[0]->calls.front(), "navigate " + std::string(kBase) + "/x?de=jx");
}

TEST(PopupRouting, OnlyANewWindowIsAdmittedAndAReusedOneIsNeverCounted) {
    FakeApp app;
    int asked = 0;
    bool admit = true;
    // Both counters are captured by reference, so changing admit later affects requests built
    // afterwards. The inner callback outlives this call and must not refer to r or url, which end
    // with it.
    auto paced = [&](std::string url) {
        shell::NewWindowRequest r = request(std::move(url));
        r.admit_new_window = [&] {
            ++asked;
            return admit;
        };
        return r;
    };
    EXPECT_TRUE(host::on_new_window(app, paced(std::string(kBase) + "/rel")).window);
    EXPECT_EQ(asked, 1);
    admit = false;
    // All eight addresses differ only in their query and share the label "jrel". They succeed in
    // reusing the window although admit is now false, because reuse does not ask.
    for (int i = 0; i < 8; ++i)
        host::on_new_window(app, paced(std::string(kBase) + "/rel?n=" + std::to_string(i)));
    EXPECT_EQ(asked, 1);  // every one reused the open window
    EXPECT_EQ(app.windows[0]->calls.size(), 8u * 3u);
    // "/outra" has no open window, so admission is asked a second time and the refusal stops
    // creation.
    EXPECT_FALSE(host::on_new_window(app, paced(std::string(kBase) + "/outra")).window);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(app.windows.size(), 1u);  // refused: nothing made
}

// The scheme is compared without regard to case and must match whole: "httpx" is refused, and so
// is "http" without an address. A raw empty string is refused too, while requested_address first
// turns it into about:blank, which is allowed.
TEST(PopupAddress, OnlyWebAddressesAndTheEmptyPageMayLoadInAReusedWindow) {
    const std::pair<const char*, bool> cases[] = {
        {"http://192.168.1.140:8080/x", true},
        {"HTTPS://h/x", true},
        {"about:blank", true},
        {"javascript:'zevx'?void(0):0", false},
        {"JavaScript:alert(1)", false},
        {"data:text/html,<p>x", false},
        {"blob:http://h/1234", false},
        {"file:///etc/passwd", false},
        {"zev://localhost/zevx?escolher=1", false},
        {"about:srcdoc", false},
        {"httpx://h/", false},
        {"http", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(may_load_in_reused_window(address), allowed);
    }
    EXPECT_EQ(requested_address(""), "about:blank");
    EXPECT_EQ(requested_address("http://h/x"), "http://h/x");
}

TEST(PopupRouting, AReusedWindowIsLeftAsItIsForAddressesThatMayNotGoThere) {
    FakeApp app;
    host::on_new_window(app, request(std::string(kBase) + "/zevx"));
    // Each address is built to reach the label of the open window: in the first, the path ends at
    // "?" and the quotes around zevx are trimmed away. A matching label alone must therefore not
    // be enough for a navigation.
    for (const char* address : {"javascript:'zevx'?void(document.cookie):0", "data:,zevx",
                                "zev://localhost/zevx?escolher=1", "file:///zevx"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(host::on_new_window(app, request(address)).window);
    }
    // Every one of them has the label jzevx, and none reached the window or made another.
    ASSERT_EQ(app.windows.size(), 1u);
    EXPECT_TRUE(app.windows[0]->calls.empty());
}

TEST(PopupRouting, EveryRequestForTheEmptyPageGetsAWindowOfItsOwn) {
    FakeApp app;
    // An empty address counts as about:blank. The repeats matter: with a shared label the second
    // and third would be refused as reuse.
    for (const char* address : {"", "about:blank", ""})
        EXPECT_TRUE(host::on_new_window(app, request(address)).window) << address;
    ASSERT_EQ(app.windows.size(), 3u);
    for (const auto& window : app.windows) {
        // Unlabelled, so never reused, until its page goes somewhere.
        EXPECT_EQ(window->label(), "");
        EXPECT_EQ(window->description.url, "about:blank");
        EXPECT_TRUE(window->calls.empty());
        // The callback is asserted before use, since calling an empty std::function throws.
        ASSERT_TRUE(window->description.label_of_address);
        EXPECT_EQ(window->description.label_of_address(std::string(kBase) + "/nb/a.ipynb?x"),
                  "jnb-a-ipynb");
    }
    // A labelled window is never the one an empty page's label is derived from.
    host::on_new_window(app, request(std::string(kBase) + "/x"));
    EXPECT_FALSE(app.windows[3]->description.label_of_address);
}

}  // namespace
