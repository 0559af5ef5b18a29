// The page's own dialogs (alert, confirm, prompt and the question before leaving it), drawn
// by the window over the page. The heading names the server. After a page has shown two
// within a few seconds, or several within a few minutes, the next one offers to stop it from
// showing more until it is left.
// The question before leaving keeps the page when the operator just presses Enter. While a
// dialog is shown, the page's record (page_activity.hpp) says that the operator is asked.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

void install_script_dialogs(WebKitWebView* view);

// Answers the dialog that is shown, as Esc would; the page goes on.
void dismiss_script_dialogs(WebKitWebView* view);

}  // namespace zev::shell::gtk
