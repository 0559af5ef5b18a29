/*
 * Hashes an origin's text with a salt into the folder name of its storage, and makes, reads and
 * writes that salt. The salt is raw bytes, zeros included, so it is handled by its length and not
 * as a C string. No state is kept between calls except the salt file, where read_salt looks for
 * what write_salt stored.
 */
#include "shell/gtk/engine/storage_salt.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <random>

#include "core/small_file.hpp"

namespace zev::shell::gtk {

namespace fs = std::filesystem;

namespace {

// The SHA-256 of `bytes` in base64url without padding.
std::string digest_name(std::string_view bytes) {
    g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                      static_cast<gssize>(bytes.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_autofree char* base64 = g_base64_encode(digest, length);
    std::string name = base64;
    // 32 digest bytes give 44 base64 characters, the last a '=', so 43 remain. A '/' left in would
    // split the name into two path components.
    std::erase(name, '=');
    std::replace(name.begin(), name.end(), '+', '-');
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

fs::path salt_file(const fs::path& profile) {
    return profile / "storage" / "salt";
}

}  // namespace

fs::path storage_folder(std::string_view origin, std::string_view salt) {
    const std::string name = digest_name(std::string(origin) + std::string(salt));
    return fs::path("storage") / name / name;
}

std::optional<std::string> read_salt(const fs::path& profile) {
    // The limit is one byte past a valid salt, so a longer file cannot pass for one by being cut
    // to 8 bytes.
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
    // A short write counts as failure, and the data is flushed before the rename gives it the
    // final name.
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
    for (std::size_t i = 0; i < kSaltBytes; ++i)
        salt += static_cast<char>(random() & 0xff);
    return salt;
}

}  // namespace zev::shell::gtk
