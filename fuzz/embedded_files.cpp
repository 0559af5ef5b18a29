// The local origin's lookup and percent-decoding: any request path is served from the real
// table (the chooser page at worst) or refused, and never read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/embedded_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const std::string decoded = zev::percent_decode(path);
    if (decoded.size() > path.size()) std::abort();
    const auto served = zev::serve_embedded(zev::embedded_table(), path);
    if (!served || served->content.empty() || served->content_type.empty()) std::abort();
    return 0;
}
