/*
 * Finds the probe module from the running program's own path and loads it with dlopen, handing
 * dlerror's text back as the reason when the module or its symbol is not found.
 */
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "host/probe_loader_platform.hpp"

namespace zev::host::platform {

namespace {

constexpr const char* kModuleName = "zev-probe.so";

}  // namespace

std::vector<std::string> probe_module_locations() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = program.parent_path();
    // A program at /opt/x/bin/app gives /opt/x/bin/zev-probe.so, then
    // /opt/x/lib/zev-gc/zev-probe.so.
    return {(folder / kModuleName).string(),
            (folder.parent_path() / "lib" / "zev-gc" / kModuleName).string()};
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

void* load_symbol(const std::string& path, const char* symbol, std::string& error) {
    // RTLD_NOW resolves all symbols here, so an unresolved one fails the load with a reason
    // instead of ending a probe halfway.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept for the process
    if (!module) {
        error = dlerror();
        return nullptr;
    }
    void* entry = dlsym(module, symbol);
    if (!entry) error = dlerror();
    return entry;
}

}  // namespace zev::host::platform
