// The host end of the command bridge: admission by the calling frame's origin, dispatch to the
// app's command handler, and replies that may come later.
#pragma once

#include <webkit/webkit.h>

#include "shell/shell.hpp"

namespace zev::shell::gtk {

struct BridgeTarget {
    App* app = nullptr;
    const Configuration* configuration = nullptr;
    const CommandHandler* commands = nullptr;
};

// Adds both bridge scripts and the message handler to `manager`. `target` outlives it.
void install_bridge(WebKitUserContentManager* manager, const BridgeTarget* target);

}  // namespace zev::shell::gtk
