#include "shell/gtk/engine/render_policy.hpp"

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zev::shell::gtk {

namespace {

// Below a file, so never a device.
constexpr const char* kNoRenderDevice = "/dev/null/no-gpu";

// Mesa's software drivers, as GALLIUM_DRIVER names them.
bool is_software_driver(std::string_view name) {
    return name == "llvmpipe" || name == "softpipe" || name == "swr";
}

bool is_true(const std::optional<std::string>& value) {
    return value && !value->empty() && *value != "0" && *value != "false";
}

// A render node of a real device; vgem is a virtual one with no GPU behind it.
bool render_node_present() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("renderD")) continue;
        const auto driver =
            std::filesystem::read_symlink("/sys/class/drm/" + name + "/device/driver", error);
        if (error || driver.filename() != "vgem") return true;
    }
    return false;
}

std::optional<std::string> read_process_environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

bool has_usable_gpu(bool render_node, const ReadEnvironment& read) {
    if (!render_node || is_true(read("LIBGL_ALWAYS_SOFTWARE"))) return false;
    const auto driver = read("GALLIUM_DRIVER");
    return !driver || !is_software_driver(*driver);
}

std::vector<EnvironmentSetting> render_settings(bool usable_gpu, const ReadEnvironment& read) {
    if (usable_gpu) return {};
    const auto renderer = read("GSK_RENDERER");
    const auto no_dmabuf = read("WEBKIT_DISABLE_DMABUF_RENDERER");
    // The user asked for a path that draws with GL: GTK's default or a GL renderer, or the
    // engine's DMA-BUF renderer (which it turns off for any value but "0").
    const bool user_wants_gl =
        (renderer && *renderer != "cairo") || (no_dmabuf && *no_dmabuf == "0");

    std::vector<EnvironmentSetting> settings;
    // GTK 4: no GL at all. Without this GDK still loads the GL driver at start to pick the
    // windows' visual, in this process and in the engine's web processes (which start GTK too),
    // even when nothing draws with GL: on a software driver that is the largest part of
    // gtk_init. A GDK_DEBUG the user set is left as it is, whatever it holds.
    if (!read("GDK_DEBUG") && !user_wants_gl) settings.push_back({"GDK_DEBUG", "gl-disable"});
    // GTK 4: draw windows with cairo instead of GL.
    if (!renderer) settings.push_back({"GSK_RENDERER", "cairo"});
    // WebKitGTK: share rendered pages through shared memory instead of DMA-BUF buffers.
    if (!no_dmabuf) settings.push_back({"WEBKIT_DISABLE_DMABUF_RENDERER", "1"});
    // WebKitGTK: no render device. Left to look for one, the engine opens an EGL display in
    // this process at the first page load (the software driver and LLVM: about 70 ms and
    // 10 MiB) only to learn that there is none. The path can never exist.
    if (!read("WEBKIT_WEB_RENDER_DEVICE_FILE") && !user_wants_gl)
        settings.push_back({"WEBKIT_WEB_RENDER_DEVICE_FILE", kNoRenderDevice});
    return settings;
}

bool apply_render_policy() {
    const bool gpu = has_usable_gpu(render_node_present(), read_process_environment);
    for (const auto& setting : render_settings(gpu, read_process_environment))
        setenv(setting.name.c_str(), setting.value.c_str(), 0);
    return gpu;
}

void apply_allocation_policy() {
    constexpr int kMiB = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
    mallopt(M_TRIM_THRESHOLD, 64 * kMiB);
}

void apply_idle_allocation_policy() {
    constexpr int kMiB = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMiB);
    mallopt(M_TRIM_THRESHOLD, kMiB);
}

}  // namespace zev::shell::gtk
