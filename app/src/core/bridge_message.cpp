#include "core/bridge_message.hpp"

#include <optional>

#include "core/commands.hpp"
#include "core/json_depth.hpp"

namespace zev {

namespace {

DecodedCall refused(std::string text) {
    return {false, {}, std::move(text)};
}

// The text before the next line end, taken off the front of `rest`.
std::optional<std::string_view> take_line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

}  // namespace

DecodedCall decode_bridge_message(std::string_view message, const Admits& admits) {
    if (message.size() > kMaxCallBytes) return refused(std::string(kInvalidCall));
    std::string_view rest = message;
    const auto origin = take_line(rest);
    const auto command = origin ? take_line(rest) : std::nullopt;
    if (!command) return refused(std::string(kInvalidCall));
    if (!admits(*origin)) return refused(not_allowed_error(*command));

    // A raw NUL is no JSON, and the reader would take it as the end of the text.
    if (rest.find('\0') != std::string_view::npos || json_depth(rest) > kMaxJsonDepth)
        return refused(std::string(kInvalidCall));
    nlohmann::json args = nlohmann::json::parse(rest, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) return refused(std::string(kInvalidCall));
    return {true, {std::string(*command), std::move(args)}, {}};
}

}  // namespace zev
