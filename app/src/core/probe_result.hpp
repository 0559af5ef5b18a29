// The probe result handed to the chooser page: the base URL and the server's `papel`.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace zev {

// {"base": base, "papel": papel}, members in that order.
inline nlohmann::ordered_json probe_result(std::string_view base,
                                           const nlohmann::ordered_json& papel) {
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    result["base"] = std::string(base);
    result["papel"] = papel;
    return result;
}

}  // namespace zev
