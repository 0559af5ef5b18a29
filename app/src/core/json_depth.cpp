/*
 * Scans the text once without recursion, so its own stack use does not grow with the nesting it
 * measures.
 */
#include "core/json_depth.hpp"

namespace zev {

std::size_t json_depth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // An escaped character is skipped unread, so \" does not end the string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Ignoring a closer with nothing open keeps the unsigned depth from wrapping.
            --depth;
        }
    }
    return deepest;
}

}  // namespace zev
