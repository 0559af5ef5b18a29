// The languages that pages are told the operator reads, from the process's locale.
#pragma once

#include <string>
#include <string_view>

namespace zev {

// The product's own language, for a locale that names none.
inline constexpr std::string_view kDefaultLanguage = "pt-BR";

// The BCP 47 tag of a POSIX locale name: "pt_BR.UTF-8" gives "pt-BR", "de_DE@euro" gives
// "de-DE"; "C", "POSIX", "C.UTF-8" and an empty name give the product's language.
std::string language_tag(std::string_view locale);

// The locale that messages follow, as the C library picks it: LC_ALL, else LC_MESSAGES, else
// LANG (the first that is set and not empty).
std::string messages_locale();

}  // namespace zev
