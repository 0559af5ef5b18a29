#include "core/small_file.hpp"

#include <fstream>

namespace zev {

std::optional<std::string> read_small_file(const std::filesystem::path& path,
                                           std::size_t max_bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, error))) return {};
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > max_bytes) return {};
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    // Read one byte more than allowed: a file that grew meanwhile is refused all the same.
    std::string text(max_bytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad() || static_cast<std::size_t>(file.gcount()) > max_bytes) return {};
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

}  // namespace zev
