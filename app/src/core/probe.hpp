// Asking a server which role it has: one HTTP GET of base URL + "/api/papel".
#pragma once

#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <string_view>

namespace zev {

// The outcome text for an answer that did not come from a ZEV server.
inline constexpr const char* kNaoServidorZev = "Isso não é um servidor ZEV.";

// "O servidor não respondeu (" + description + ")." for an exchange that failed.
inline std::string nao_respondeu(std::string_view description) {
    return "O servidor não respondeu (" + std::string(description) + ").";
}

// Either the server's `papel` value (any JSON type, member order kept) or the failure text
// meant for the operator.
struct PapelOutcome {
    bool ok = false;
    nlohmann::ordered_json papel;
    std::string erro;
};

// Never throws; returns within the 3-second limit plus a small margin whatever the peer does,
// and at once, with a failure, when `stop` is requested. Reads the proxy variables of the
// environment at each call.
PapelOutcome consultar_papel(std::string_view base, std::stop_token stop = {});

}  // namespace zev
