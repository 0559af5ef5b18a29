/*
 * Turns an absolute WAYLAND_DISPLAY path into a name relative to XDG_RUNTIME_DIR. The decision
 * works on two optional strings alone; apply_wayland_display feeds it from the environment, then
 * sets the variable or returns the error, and does neither when GDK_BACKEND rules Wayland out.
 */
#include "shell/gtk/app/wayland_display.hpp"

#include <cstdlib>
#include <filesystem>

namespace zev::shell::gtk {

namespace {

std::optional<std::string> read(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool may_use_wayland(const std::optional<std::string>& backends) {
    return !backends || backends->empty() || backends->find('*') != std::string::npos ||
           backends->find("wayland") != std::string::npos;
}

}  // namespace

Result<std::optional<std::string>> wayland_display_name(
    const std::optional<std::string>& display, const std::optional<std::string>& runtime_dir) {
    namespace fs = std::filesystem;
    if (!display || !display->starts_with('/')) return std::optional<std::string>();
    const fs::path socket = fs::path(*display).lexically_normal();
    if (runtime_dir && runtime_dir->starts_with('/')) {
        // Compared as text, without touching the disk: /run/user/1000/wayland-1 under
        // /run/user/1000 gives wayland-1, while /tmp/wayland-1 gives ../../../tmp/wayland-1 and is
        // refused.
        const fs::path name = socket.lexically_relative(fs::path(*runtime_dir).lexically_normal());
        const std::string text = name.string();
        // An empty filename means the path ended in a slash, so it names a folder and not a
        // socket.
        if (!text.empty() && text != "." && !text.starts_with("..") && !socket.filename().empty())
            return std::optional<std::string>(text);
    }
    return Error{"a tela Wayland " + *display +
                 " fica fora da pasta XDG_RUNTIME_DIR, onde as páginas não a alcançam; use o nome "
                 "do soquete dentro dessa pasta (por exemplo, WAYLAND_DISPLAY=wayland-0)"};
}

Status apply_wayland_display() {
    if (!may_use_wayland(read("GDK_BACKEND"))) return Done{};
    auto name = wayland_display_name(read("WAYLAND_DISPLAY"), read("XDG_RUNTIME_DIR"));
    if (!name) return name.error();
    if (name.value()) setenv("WAYLAND_DISPLAY", name.value()->c_str(), 1);
    return Done{};
}

}  // namespace zev::shell::gtk
