// The `testar_servidor` command itself: normalise the address, probe the server, and build the
// probe result or the failure text.
#pragma once

#include <cstddef>
#include <stop_token>
#include <string_view>

#include "core/commands.hpp"

namespace zev {

// Ends early, with a failure, once `stop` is requested.
Reply testar_servidor(std::string_view endereco, std::stop_token stop = {});

}  // namespace zev

// The entry point of the loadable probe module, which carries the HTTP client so that the app
// starts without loading it. Fills `reply`; never throws. `stop` may be null.
extern "C" {
using ZevTestarServidor = void (*)(const char* endereco, std::size_t length,
                                   const std::stop_token* stop, zev::Reply* reply);
inline constexpr const char* kTestarServidorSymbol = "zev_testar_servidor";
}
