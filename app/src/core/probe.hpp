// Asking a server which role it has: one HTTP GET of base URL + "/api/papel".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zev {

// Either the server's `papel` value (any JSON type, member order kept) or the failure text
// meant for the operator.
struct PapelOutcome {
    bool ok = false;
    nlohmann::ordered_json papel;
    std::string erro;
};

// Never throws; returns within the 3-second limit plus a small margin whatever the peer does.
// Reads the proxy variables of the environment at each call.
PapelOutcome consultar_papel(std::string_view base);

}  // namespace zev
