// Decoding a bridge call: the first input byte says whether the origin is admitted. A refused
// origin is answered without the arguments being parsed; an admitted call's arguments can be
// copied and written back out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/bridge_message.hpp"
#include "core/json_depth.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool admit = data[0] % 2 == 0;
    const std::string_view message(reinterpret_cast<const char*>(data) + 1, size - 1);
    const zev::DecodedCall decoded =
        zev::decode_bridge_message(message, [admit](std::string_view) { return admit; });
    if (decoded.admitted) {
        if (!admit) std::abort();
        const nlohmann::json copy = decoded.call.args;
        (void)copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else if (decoded.refusal.empty()) {
        std::abort();
    }
    return 0;
}
