// Nesting depth of a JSON text, measured before the text is parsed: copying and writing a
// parsed value recurse once per level.
#pragma once

#include <cstddef>
#include <string_view>

namespace zev {

// Deepest nesting of arrays and objects accepted from outside; deeper texts are not read.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Deepest nesting of arrays and objects in `text`, counting brackets outside strings.
std::size_t json_depth(std::string_view text);

}  // namespace zev
