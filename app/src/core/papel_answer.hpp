// Judging the body of a server's answer: the text rule by media type, then the JSON value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json_depth.hpp"
#include "core/probe.hpp"

namespace zev {

// Bodies whose media type begins with "text/" have each malformed UTF-8 byte replaced by "?";
// any other media type, or none, fails on malformed UTF-8 (unframed description).
PapelOutcome julgar_resposta(std::string_view content_type, std::string body);

// Exactly one JSON value, white space around it allowed, that is an object with a member
// "papel": success with that member; anything else is "Isso não é um servidor ZEV.".
PapelOutcome ler_papel(std::string_view text);

}  // namespace zev
