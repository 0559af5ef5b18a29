// Serving the embedded files under the app's own origin.
#pragma once

#include <webkit/webkit.h>

#include "shell/shell.hpp"

namespace zev::shell::gtk {

// Registers the local scheme on `context`, as a local scheme that remote pages can neither
// navigate to, frame nor fetch. `configuration` outlives the context.
void register_local_scheme(WebKitWebContext* context, const Configuration* configuration);

// An address relative to the local page address becomes absolute; absolute ones stay.
std::string resolve_address(std::string_view url);

// Whether an absolute address is one of the app's own pages.
bool is_local_address(std::string_view url);

}  // namespace zev::shell::gtk
