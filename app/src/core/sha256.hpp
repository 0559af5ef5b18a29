// SHA-256 (FIPS 180-4) of a byte string: the engine names its storage folders by it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zev {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

}  // namespace zev
