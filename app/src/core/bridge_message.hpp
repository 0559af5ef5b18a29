// Decoding one command call as the bridge's relay hands it to the host: the calling frame's
// origin, the command name and the arguments' JSON text, each on a line of its own (the last
// part may span lines). Admission is decided from the origin before the arguments are read.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zev {

// Far above anything the chooser page sends; longer calls are refused unread.
inline constexpr std::size_t kMaxCallBytes = 1 << 20;
inline constexpr std::string_view kInvalidCall = "Chamada inválida.";

struct BridgeCall {
    std::string command;
    nlohmann::json args;
};

// Either the call to run, or the text to reject it with.
struct DecodedCall {
    bool admitted = false;
    BridgeCall call;
    std::string refusal;
};

using Admits = std::function<bool(std::string_view origin)>;

// Too long, or not three parts: kInvalidCall. An origin that `admits` refuses: the command's
// "not allowed" error, the arguments left unread. Arguments nested deeper than kMaxJsonDepth
// or that are not one JSON value: kInvalidCall.
DecodedCall decode_bridge_message(std::string_view message, const Admits& admits);

}  // namespace zev
