// The host's scripts that run at the start of every document of a web view.
#pragma once

#include <webkit/webkit.h>

#include <string_view>

namespace zev::shell::gtk {

// Adds `source` to `manager`, to run at document start in `frames`: in the page's own world,
// or in the isolated world named `world`.
void add_document_start_script(WebKitUserContentManager* manager, std::string_view source,
                               WebKitUserContentInjectedFrames frames, const char* world = nullptr);

}  // namespace zev::shell::gtk
