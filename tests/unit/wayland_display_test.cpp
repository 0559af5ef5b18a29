/*
 * Covers how an absolute WAYLAND_DISPLAY path is turned into a name relative to XDG_RUNTIME_DIR.
 * wayland_display_name does the conversion on plain values, and apply_wayland_display applies it
 * to the process environment, depending on GDK_BACKEND.
 */
#include "shell/gtk/app/wayland_display.hpp"

#include <gtest/gtest.h>

#include "env_guard.hpp"

namespace zev::shell::gtk {
namespace {

using Value = std::optional<std::string>;

TEST(WaylandDisplayName, PathsInsideTheRuntimeFolderBecomeNamesAndNamesStay) {
    // An expected nullopt means success with nothing to change: the display is unset or already a
    // name.
    struct Case {
        Value display, runtime, expected;
    };
    const Case cases[] = {
        {std::nullopt, "/run/user/1000", std::nullopt},
        {"wayland-0", "/run/user/1000", std::nullopt},
        {"wayland-0", std::nullopt, std::nullopt},
        {"/run/user/1000/wayland-1", "/run/user/1000", "wayland-1"},
        {"/run/user/1000/wayland-1", "/run/user/1000/", "wayland-1"},
        {"/run/user/1000//./wayland-1", "/run/user/1000", "wayland-1"},
        {"/run/user/1000/sway/wayland-1", "/run/user/1000", "sway/wayland-1"},
    };
    for (const auto& c : cases) {
        auto name = wayland_display_name(c.display, c.runtime);
        ASSERT_TRUE(name) << c.display.value_or("(unset)");
        EXPECT_EQ(name.value(), c.expected) << c.display.value_or("(unset)");
    }
}

TEST(WaylandDisplayName, PathsOutsideTheRuntimeFolderFailWithTheAddress) {
    // Paths are compared by whole components after "..", so "/run/user/1000/../0" is outside and
    // "/run/user/10000" does not match "/run/user/1000" by its first letters. The folder itself
    // names no socket, and an unset or relative runtime folder contains nothing.
    const std::pair<Value, Value> cases[] = {
        {"/tmp/wayland-1", "/run/user/1000"},
        {"/run/user/1000/../0/wayland-0", "/run/user/1000"},
        {"/run/user/10000/wayland-0", "/run/user/1000"},
        {"/run/user/1000", "/run/user/1000"},
        {"/run/user/1000/wayland-0", std::nullopt},
        {"/run/user/1000/wayland-0", "relative/folder"},
    };
    for (const auto& [display, runtime] : cases) {
        auto name = wayland_display_name(display, runtime);
        ASSERT_FALSE(name) << *display;
        // The message must show both the refused address and the variable it was measured against.
        EXPECT_NE(name.error().message.find(*display), std::string::npos);
        EXPECT_NE(name.error().message.find("XDG_RUNTIME_DIR"), std::string::npos);
    }
}

TEST(WaylandDisplayName, TheEnvironmentIsLeftAloneWhenGtkIsToldToUseAnotherBackend) {
    testing::EnvGuard env;
    env.set("XDG_RUNTIME_DIR", "/run/user/1000");
    env.set("WAYLAND_DISPLAY", "/tmp/wayland-1");
    env.set("GDK_BACKEND", "x11");
    EXPECT_TRUE(apply_wayland_display());
    EXPECT_STREQ(std::getenv("WAYLAND_DISPLAY"), "/tmp/wayland-1");

    // Wayland is one of the listed backends now, so the same outside path becomes an error.
    env.set("GDK_BACKEND", "wayland,x11");
    EXPECT_FALSE(apply_wayland_display());
    env.set("WAYLAND_DISPLAY", "/run/user/1000/wayland-1");
    EXPECT_TRUE(apply_wayland_display());
    // The variable itself was rewritten, so code that reads the environment later sees the short
    // name.
    EXPECT_STREQ(std::getenv("WAYLAND_DISPLAY"), "wayland-1");
}

}  // namespace
}  // namespace zev::shell::gtk
