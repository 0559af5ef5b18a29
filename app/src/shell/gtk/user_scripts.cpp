/*
 * Builds a WebKit user script that runs at document start and hands it to a content manager,
 * choosing the page's world or a named one.
 */
#include "shell/gtk/user_scripts.hpp"

#include <string>
#include <vector>

namespace zev::shell::gtk {

void add_document_start_script(WebKitUserContentManager* manager, std::string_view source,
                               WebKitUserContentInjectedFrames frames, const char* world,
                               std::initializer_list<const char*> allow) {
    const std::string text(source);  // the engine wants a terminated string
    std::vector<const char*> allow_list(allow);
    // An empty list becomes a null pointer, which means no limit on addresses. A list that is not
    // empty must end with a null entry, since WebKit reads up to it.
    const char* const* patterns = allow_list.empty() ? nullptr : allow_list.data();
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(text.c_str(), frames,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                 patterns, nullptr)
              : webkit_user_script_new(text.c_str(), frames,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, patterns,
                                       nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // The manager holds its own reference, so this one is dropped.
    webkit_user_script_unref(script);
}

}  // namespace zev::shell::gtk
