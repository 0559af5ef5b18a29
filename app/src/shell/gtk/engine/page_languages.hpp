// The languages that pages see (Accept-Language, navigator.language): the operator's, from the
// locale, or the product's own when the locale names none.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

void set_page_languages(WebKitWebContext* context);

}  // namespace zev::shell::gtk
