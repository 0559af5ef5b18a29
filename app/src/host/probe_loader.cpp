/*
 * Loads the probe module once, on the first probe, and forwards probes to the function found in
 * it; after a failed load, `failure_` holds the reason that later probes answer with.
 */
#include "host/probe_loader.hpp"

#include "core/probe.hpp"
#include "host/probe_loader_platform.hpp"

namespace zev::host {

ProbeLoader::ProbeLoader(std::vector<std::string> candidates)
    : candidates_(std::move(candidates)) {}

std::vector<std::string> ProbeLoader::default_locations() {
    return platform::probe_module_locations();
}

void ProbeLoader::load() {
    failure_ = "the HTTP client could not be loaded";
    // The first file that exists settles the search: if it does not load, the later candidates are
    // not tried.
    for (const std::string& path : candidates_) {
        if (!platform::file_exists(path)) continue;
        std::string error;
        entry_ = reinterpret_cast<ZevTestarServidor>(
            platform::load_symbol(path, kTestarServidorSymbol, error));
        if (!entry_) failure_ += ": " + error;
        return;
    }
}

Reply ProbeLoader::testar_servidor(std::string_view endereco, std::stop_token stop) {
    std::call_once(loaded_, [this] { load(); });
    if (!entry_) return {false, nao_respondeu("io: " + failure_)};
    Reply reply;
    entry_(endereco.data(), endereco.size(), &stop, &reply);
    return reply;
}

}  // namespace zev::host
