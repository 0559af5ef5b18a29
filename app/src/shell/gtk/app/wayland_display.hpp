// The Wayland display's address as the engine's web processes can use it.
//
// WAYLAND_DISPLAY may be a path of its own, but the engine's sandboxed web processes reach the
// compositor only through a name inside XDG_RUNTIME_DIR: with a path they cannot open the
// display and end at once. So a path inside that folder becomes the name relative to it before
// the engine starts; a path elsewhere is a failed start with a clear reason.
//
// No GTK here: the decision is plain data, so that it can be tested on any machine.
#pragma once

#include <optional>
#include <string>

#include "core/result.hpp"

namespace zev::shell::gtk {

// The value that WAYLAND_DISPLAY must take instead of `display`: nullopt when it can stay as
// it is (not set, or already a name), an error when it is a path outside `runtime_dir`.
Result<std::optional<std::string>> wayland_display_name(
    const std::optional<std::string>& display, const std::optional<std::string>& runtime_dir);

// Applies that to this process's environment, when GTK may use Wayland at all (GDK_BACKEND
// unset or naming it). Call before GTK is initialised.
Status apply_wayland_display();

}  // namespace zev::shell::gtk
