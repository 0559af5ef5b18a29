/*
 * Wraps a source text as a WebKit user script for document start and hands it to a content
 * manager, choosing the constructor by whether a world is named.
 */
#include "shell/gtk/engine/user_scripts.hpp"

#include <string>

namespace zev::shell::gtk {

void add_document_start_script(WebKitUserContentManager* manager, std::string_view source,
                               WebKitUserContentInjectedFrames frames, const char* world) {
    const std::string text(source);  // the engine wants a terminated string
    // The two null lists set no limit by address, so the script applies to pages of any address.
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(text.c_str(), frames,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), frames,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // The manager holds its own reference, so ours is dropped here.
    webkit_user_script_unref(script);
}

}  // namespace zev::shell::gtk
