// When the web process of a view ends abnormally, the window shows its own page and reloads
// the last address once by itself; a second end soon after waits for the operator, and so does
// the end of a page that had stopped answering or that the operator was leaving (the page's
// record, page_activity.hpp, tells).
#pragma once

#include <webkit/webkit.h>

#include "shell/shell.hpp"

namespace zev::shell::gtk {

void recover_from_crashes(WebKitWebView* view, const Configuration* configuration);

}  // namespace zev::shell::gtk
