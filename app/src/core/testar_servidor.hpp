// The `testar_servidor` command itself: normalise the address, probe the server, and build the
// probe result or the failure text.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/commands.hpp"

namespace zev {

Reply testar_servidor(std::string_view endereco);

}  // namespace zev

// The entry point of the loadable probe module, which carries the HTTP client so that the app
// starts without loading it. Fills `reply`; never throws.
extern "C" {
using ZevTestarServidor = void (*)(const char* endereco, std::size_t length, zev::Reply* reply);
inline constexpr const char* kTestarServidorSymbol = "zev_testar_servidor";
}
