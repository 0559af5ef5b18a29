// Reading a small file of the user's without trusting what sits under its name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace zev {

// The content of a regular file of at most max_bytes. Anything else (missing, a folder, a FIFO,
// a device, a larger file) is nullopt, and is never opened, so a FIFO cannot block the caller.
std::optional<std::string> read_small_file(const std::filesystem::path& path,
                                           std::size_t max_bytes);

}  // namespace zev
