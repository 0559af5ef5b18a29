// The reader of a server's answer: the first byte picks the media type, the rest is the body.
// Whatever the body, the outcome is a papel value that can be written back out, or a text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/papel_answer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* type = data[0] % 2 == 0 ? "application/json" : "text/plain; charset=utf-8";
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const zev::PapelOutcome outcome = zev::julgar_resposta(type, std::move(body));
    if (outcome.ok) {
        (void)outcome.papel.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else if (outcome.erro.empty()) {
        std::abort();
    }
    return 0;
}
