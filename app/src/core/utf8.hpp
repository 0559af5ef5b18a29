// Minimal UTF-8 helpers: well-formedness per RFC 3629 (no surrogates, no overlongs).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zev::utf8 {

// Length of the well-formed sequence that starts at text[at], or 0 when the byte there
// does not start one.
std::size_t sequence_length(std::string_view text, std::size_t at);

// Code point of the well-formed sequence of `length` bytes at text[at].
char32_t decode(std::string_view text, std::size_t at, std::size_t length);

// Copy of `text` in which every byte that is not part of a well-formed sequence is
// replaced by `replacement`.
std::string replace_invalid(std::string_view text, std::string_view replacement);

bool is_valid(std::string_view text);

}  // namespace zev::utf8
