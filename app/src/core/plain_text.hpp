// Texts that pages hand to the desktop (window titles, notifications) as plain text: no
// control characters that a terminal, a window list or a log would act on, no markup that a
// notification service would render, and a length that fits where they are shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zev {

inline constexpr std::size_t kMaxTitleCharacters = 200;
inline constexpr std::size_t kMaxNotificationTitleCharacters = 120;
inline constexpr std::size_t kMaxNotificationBodyCharacters = 1000;

// One line: C0 and C1 controls and DEL dropped, except that tabs and line breaks (also U+2028,
// U+2029) become spaces; at most max characters, the last one "…" when cut. Bytes
// that are not UTF-8 become U+FFFD.
std::string one_line(std::string_view text, std::size_t max);

// As one_line, but line breaks stay line breaks.
std::string plain_lines(std::string_view text, std::size_t max);

// The window title for a page's document title.
std::string window_title_text(std::string_view title);

// The text with &, <, >, " and ' written as entities, for a service that reads markup.
std::string escaped_markup(std::string_view text);

}  // namespace zev
