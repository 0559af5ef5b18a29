/*
 * Finds the probe module beside the running executable and loads it with LoadLibraryExW,
 * converting between the UTF-8 paths of the interface and the wide strings of Windows.
 */
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/windows_text.hpp"
#include "host/probe_loader_platform.hpp"

namespace zev::host::platform {

std::vector<std::string> probe_module_locations() {
    std::wstring program(MAX_PATH, L'\0');
    // A path that does not fit is cut and the returned length equals the buffer size, so only a
    // shorter length proves the path whole. The buffer grows from 260 to 520 to 1040 characters
    // and so on until that holds.
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) return {};
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::filesystem::path folder = std::filesystem::path(program).parent_path();
    return {windows::narrow((folder / L"zev-probe.dll").native())};
}

bool file_exists(const std::string& path) {
    std::error_code error;
    // With the error code a lookup that fails counts as no file instead of throwing.
    return std::filesystem::exists(windows::widen(path), error);
}

void* load_symbol(const std::string& path, const char* symbol, std::string& error) {
    // An absolute path, so that only the module's own folder and the system's are searched for
    // what it needs.
    std::error_code absolute_error;
    const std::filesystem::path file =
        std::filesystem::absolute(windows::widen(path), absolute_error);
    HMODULE module = LoadLibraryExW(
        file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) {
        error = path + ": " + windows::system_message(GetLastError(), "the module");
        return nullptr;
    }
    FARPROC entry = GetProcAddress(module, symbol);  // the module stays for the process
    if (!entry) {
        error = path + ": " + symbol + ": " + windows::system_message(GetLastError());
        return nullptr;
    }
    return reinterpret_cast<void*>(entry);
}

}  // namespace zev::host::platform
