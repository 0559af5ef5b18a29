// The host's scripts that run at the start of every document of a web view.
#pragma once

#include <webkit/webkit.h>

#include <initializer_list>
#include <string_view>

namespace zev::shell::gtk {

// Adds `source` to `manager`, to run at document start in `frames`: in the page's own world,
// or in the isolated world named `world`; with `allow` (address patterns, the last one null),
// only in frames whose address matches one of them.
void add_document_start_script(WebKitUserContentManager* manager, std::string_view source,
                               WebKitUserContentInjectedFrames frames, const char* world = nullptr,
                               std::initializer_list<const char*> allow = {});

}  // namespace zev::shell::gtk
