// What the probe loader needs from the system: where the module lies and how it is loaded.
#pragma once

#include <string>
#include <vector>

namespace zev::host::platform {

// The module's file name and the places it is looked for, beside the running program first.
std::vector<std::string> probe_module_locations();

// Whether a file is at `path` (UTF-8).
bool file_exists(const std::string& path);

// Loads the module at `path` (UTF-8) for the rest of the process and finds `symbol` in it.
// Null when either fails, with the system's reason in `error`.
void* load_symbol(const std::string& path, const char* symbol, std::string& error);

}  // namespace zev::host::platform
