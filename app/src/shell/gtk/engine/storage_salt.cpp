/*
 * Maps an origin and a salt to a folder name, and reads, writes and makes that salt. The name
 * depends on nothing but the two texts, so the same folder is found again only while the same salt
 * is in use. The salt's length is checked on reading, not on writing, so a caller has to pass
 * write_salt exactly kSaltBytes bytes, as new_salt gives, for read_salt to accept the file later.
 */
#include "shell/gtk/engine/storage_salt.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "core/sha256.hpp"
#include "core/small_file.hpp"

namespace zev::shell::gtk {

namespace fs = std::filesystem;

namespace {

// Moves the bytes through a bit buffer and takes six bits at a time from its top. At most 12 bits
// wait at once, so older bits may fall off the 32-bit buffer unnoticed.
std::string base64url(const std::array<std::uint8_t, 32>& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::uint8_t byte : bytes) {
        bits = (bits << 8) | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += alphabet[(bits >> count) & 63];
        }
    }
    // 32 bytes are 256 bits: 42 characters take 252, and the last 4 bits, shifted left by 2, make
    // the 43rd.
    if (count > 0) text += alphabet[(bits << (6 - count)) & 63];
    return text;
}

fs::path salt_file(const fs::path& profile) {
    return profile / "storage" / "salt";
}

}  // namespace

fs::path storage_folder(std::string_view origin, std::string_view salt) {
    const std::string name = base64url(sha256(std::string(origin) + std::string(salt)));
    return fs::path("storage") / name / name;
}

std::optional<std::string> read_salt(const fs::path& profile) {
    // Asks for one byte more than a salt has, so that a longer file cannot pass for a salt of the
    // right length.
    auto salt = read_small_file(salt_file(profile), kSaltBytes + 1);
    if (!salt || salt->size() != kSaltBytes) return std::nullopt;
    return salt;
}

bool write_salt(const fs::path& profile, std::string_view salt) {
    std::error_code error;
    fs::create_directories(salt_file(profile).parent_path(), error);
    fs::path temporary = salt_file(profile);
    temporary += ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The bytes must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool written =
        ::write(fd, salt.data(), salt.size()) == static_cast<ssize_t>(salt.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (written) fs::rename(temporary, salt_file(profile), error);
    if (!written || error) fs::remove(temporary, error);
    return written && !error;
}

std::string new_salt() {
    std::random_device random;
    std::string salt;
    // Each draw gives one byte, its lowest eight bits; the salt may hold zero bytes, so it is not
    // text.
    for (std::size_t i = 0; i < kSaltBytes; ++i)
        salt += static_cast<char>(random() & 0xff);
    return salt;
}

}  // namespace zev::shell::gtk
