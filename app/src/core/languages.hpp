// The languages that pages are told the operator reads, from the process's locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zev {

// The product's own language, for a locale that names none.
inline constexpr std::string_view kDefaultLanguage = "pt-BR";

// The BCP 47 tag of a POSIX locale name: "pt_BR.UTF-8" gives "pt-BR", "de_DE@euro" gives
// "de-DE"; "C", "POSIX", "C.UTF-8" and an empty name give the product's language.
std::string language_tag(std::string_view locale);

// The locale that messages follow, as the C library picks it: LC_ALL, else LC_MESSAGES, else
// LANG (the first that is set and not empty).
std::string messages_locale();

// The product's language as gettext names it, for the texts of the libraries (the engine's
// context menu and form texts, GTK's dialogs).
inline constexpr std::string_view kMessagesLanguage = "pt_BR";

// One environment variable to set.
struct EnvironmentSetting {
    std::string name;
    std::string value;
};

// What makes gettext give the libraries' texts in the product's language whatever the locale,
// leaving the locale itself (and so the formats that pages see) alone: LANGUAGE names it, and
// since gettext ignores LANGUAGE under the plain "C" or "POSIX" locale, such a messages locale
// becomes "C.UTF-8" (in LC_ALL when that is what decides, else in LC_MESSAGES).
std::vector<EnvironmentSetting> messages_language_settings();

}  // namespace zev
