#include "host/probe_loader.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "core/probe.hpp"

namespace zev::host {

namespace {

constexpr const char* kModuleName = "zev-probe.so";

}  // namespace

ProbeLoader::ProbeLoader(std::vector<std::string> candidates)
    : candidates_(std::move(candidates)) {}

std::vector<std::string> ProbeLoader::default_locations() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = program.parent_path();
    return {(folder / kModuleName).string(),
            (folder.parent_path() / "lib" / "zev-gc" / kModuleName).string()};
}

void ProbeLoader::load() {
    failure_ = "the HTTP client could not be loaded";
    for (const std::string& path : candidates_) {
        if (!std::filesystem::exists(path)) continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept for the process
        if (!module) {
            failure_ += std::string(": ") + dlerror();
            return;
        }
        entry_ = reinterpret_cast<ZevTestarServidor>(dlsym(module, kTestarServidorSymbol));
        if (!entry_) failure_ += std::string(": ") + dlerror();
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
