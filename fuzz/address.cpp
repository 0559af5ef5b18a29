// Address normalisation: any bytes give a base URL that is UTF-8, holds "://" and has no
// trailing slash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/address.hpp"
#include "core/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    const std::string base = zev::normalizar_endereco(typed);
    if (!zev::utf8::is_valid(base)) std::abort();
    if (base.find("://") == std::string::npos) std::abort();
    if (base.ends_with('/')) std::abort();
    return 0;
}
