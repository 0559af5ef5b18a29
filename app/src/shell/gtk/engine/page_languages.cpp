/*
 * Gives the context a single preferred language, the tag that language_tag makes from the locale
 * for messages.
 */
#include "shell/gtk/engine/page_languages.hpp"

#include <string>

#include "core/languages.hpp"

namespace zev::shell::gtk {

void set_page_languages(WebKitWebContext* context) {
    const std::string tag = language_tag(messages_locale());
    const char* languages[] = {tag.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
}

}  // namespace zev::shell::gtk
