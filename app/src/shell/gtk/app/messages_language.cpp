/*
 * Exports each messages language setting to the process environment, overwriting values that are
 * already there.
 */
#include "shell/gtk/app/messages_language.hpp"

#include <glib.h>

#include "core/languages.hpp"

namespace zev::shell::gtk {

void use_portuguese_messages() {
    for (const auto& setting : messages_language_settings())
        g_setenv(setting.name.c_str(), setting.value.c_str(), TRUE);
}

}  // namespace zev::shell::gtk
