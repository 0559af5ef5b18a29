/*
 * The normalised address goes both to the probe and into the result, while a failed probe hands
 * back its own error text.
 */
#include "core/testar_servidor.hpp"

#include "core/address.hpp"
#include "core/probe.hpp"
#include "core/probe_result.hpp"

namespace zev {

Reply testar_servidor(std::string_view endereco, std::stop_token stop) {
    const std::string base = normalizar_endereco(endereco);
    PapelOutcome outcome = consultar_papel(base, std::move(stop));
    if (!outcome.ok) return {false, outcome.erro};
    return {true, probe_result(base, outcome.papel)};
}

}  // namespace zev
