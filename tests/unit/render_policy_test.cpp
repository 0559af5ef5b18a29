// The renderers chosen before GTK starts: software paths without a GPU, hardware with one, and
// the user's own variables always kept.
#include "shell/gtk/engine/render_policy.hpp"

#include <gtest/gtest.h>

#include <map>

namespace zev::shell::gtk {
namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

// Stands in for the process environment. The map is captured by reference and must outlive the
// returned function. An unset variable gives nullopt and an empty one gives "", a difference that
// several cases below rely on.
ReadEnvironment reader(const Environment& environment) {
    return [&environment](std::string_view name) -> std::optional<std::string> {
        // The map's transparent comparison (std::less<>) lets it search by string_view without
        // building a string first.
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    };
}

struct GpuCase {
    const char* name;
    bool render_node;
    Environment environment;
    bool usable;
};

class GpuTest : public testing::TestWithParam<GpuCase> {};

TEST_P(GpuTest, TellsAUsableGpuFromSoftwareGl) {
    const GpuCase& c = GetParam();
    EXPECT_EQ(has_usable_gpu(c.render_node, reader(c.environment)), c.usable);
}

// A render node is required but not sufficient. LIBGL_ALWAYS_SOFTWARE set to 1 rules the GPU out,
// while 0 and empty do not; of the Gallium drivers, llvmpipe and softpipe rule it out because they
// draw on the CPU. Without a node, naming a hardware driver does not help.
INSTANTIATE_TEST_SUITE_P(
    RenderPolicy, GpuTest,
    testing::Values(GpuCase{"render_node", true, {}, true},
                    GpuCase{"no_render_node", false, {}, false},
                    GpuCase{"software_gl_forced", true, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, false},
                    GpuCase{"software_gl_off", true, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, true},
                    GpuCase{"software_gl_empty", true, {{"LIBGL_ALWAYS_SOFTWARE", ""}}, true},
                    GpuCase{"llvmpipe", true, {{"GALLIUM_DRIVER", "llvmpipe"}}, false},
                    GpuCase{"softpipe", true, {{"GALLIUM_DRIVER", "softpipe"}}, false},
                    GpuCase{"hardware_gallium", true, {{"GALLIUM_DRIVER", "radeonsi"}}, true},
                    GpuCase{
                        "no_node_whatever_the_driver", false, {{"GALLIUM_DRIVER", "iris"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// `settings` is the exact result expected, compared as a vector, so the order of the entries
// counts as well as their content.
struct SettingsCase {
    const char* name;
    bool usable_gpu;
    Environment environment;
    std::vector<EnvironmentSetting> settings;
};

class SettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, SetsOnlyWhatTheUserLeftUnset) {
    const SettingsCase& c = GetParam();
    EXPECT_EQ(render_settings(c.usable_gpu, reader(c.environment)), c.settings);
}

const EnvironmentSetting kNoGl{"GDK_DEBUG", "gl-disable"};
// Cairo draws on the CPU and needs no GL, which is why this value, unlike other renderers, may
// stand together with kNoGl.
const EnvironmentSetting kCairo{"GSK_RENDERER", "cairo"};
const EnvironmentSetting kNoDmabuf{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"};
// /dev/null is not a folder, so no device can ever exist under this path and opening it must fail.
const EnvironmentSetting kNoDevice{"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null/no-gpu"};

// With a usable GPU the result is empty whatever the user has set. Without one, each variable the
// user has set drops out of the four, and a choice that still needs GL also removes kNoGl and
// kNoDevice. GSK_RENDERER=gl thus removes three and leaves kNoDmabuf. A DMA-BUF value of "0"
// leaves only kCairo, whereas "yes" has already turned that path off and keeps the other three. In
// the last case the device file is unset, yet it is not added, because ngl draws with GL.
INSTANTIATE_TEST_SUITE_P(
    RenderPolicy, SettingsTest,
    testing::Values(
        SettingsCase{"gpu_keeps_hardware_rendering", true, {}, {}},
        SettingsCase{"gpu_ignores_user_variables", true, {{"GSK_RENDERER", "cairo"}}, {}},
        SettingsCase{
            "software_paths_without_gpu", false, {}, {kNoGl, kCairo, kNoDmabuf, kNoDevice}},
        // A renderer or a DMA-BUF choice of the user's that draws with GL keeps GL in GDK and the
        // engine's own search for a render device.
        SettingsCase{"user_renderer_wins", false, {{"GSK_RENDERER", "gl"}}, {kNoDmabuf}},
        SettingsCase{"user_empty_renderer_wins", false, {{"GSK_RENDERER", ""}}, {kNoDmabuf}},
        SettingsCase{"user_cairo_renderer",
                     false,
                     {{"GSK_RENDERER", "cairo"}},
                     {kNoGl, kNoDmabuf, kNoDevice}},
        SettingsCase{
            "user_dmabuf_choice_wins", false, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}, {kCairo}},
        SettingsCase{"user_dmabuf_off_already",
                     false,
                     {{"WEBKIT_DISABLE_DMABUF_RENDERER", "yes"}},
                     {kNoGl, kCairo, kNoDevice}},
        // Whatever the user's GDK_DEBUG holds, it is not extended or replaced.
        SettingsCase{"user_gdk_debug_wins",
                     false,
                     {{"GDK_DEBUG", "events"}},
                     {kCairo, kNoDmabuf, kNoDevice}},
        // The user's render device is kept, whatever it names.
        SettingsCase{"user_render_device_wins",
                     false,
                     {{"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD129"}},
                     {kNoGl, kCairo, kNoDmabuf}},
        SettingsCase{
            "user_set_all",
            false,
            {{"GDK_DEBUG", ""}, {"GSK_RENDERER", "ngl"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zev::shell::gtk
