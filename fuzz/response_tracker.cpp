// The response header tracker fed as curl feeds it: header lines up to the end of the final
// block, then body pieces. Input lines are split at "\n"; a line "BODY" switches to the body.
#include <cstdint>
#include <string_view>

#include "core/response_tracker.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    zev::ResponseTracker tracker;
    bool in_body = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
        const std::string_view piece = rest.substr(0, length);
        rest.remove_prefix(length);
        if (piece == "BODY\n") {
            in_body = true;
            continue;
        }
        const bool go_on = in_body ? tracker.body_bytes(piece) : tracker.header_line(piece);
        if (!go_on) break;
    }
    return 0;
}
