// Permission prompts over a window's page: a page's request for notifications, the location,
// the microphone or camera, or reading the clipboard names the server and waits for the
// operator's answer. The answer holds for that server and that permission until the app ends.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

void install_permission_prompts(WebKitWebView* view);

}  // namespace zev::shell::gtk
