// The page's own dialogs (alert, confirm, prompt and the question before leaving it), drawn
// by the window over the page. The heading names the server. After a page has shown two
// within a few seconds, or several within a few minutes, the next one offers to stop it from
// showing more until it is left.
// The question before leaving keeps the page when the operator just presses Enter.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

void install_script_dialogs(WebKitWebView* view);

// Answers the dialog that is shown, as Esc would; the page goes on.
void dismiss_script_dialogs(WebKitWebView* view);

// Whether the page waits for the operator's answer to one of its dialogs.
bool shows_script_dialog(WebKitWebView* view);
// Whether that dialog is the page's question before it is left ("Sair desta página?").
bool shows_leave_question(WebKitWebView* view);

}  // namespace zev::shell::gtk
