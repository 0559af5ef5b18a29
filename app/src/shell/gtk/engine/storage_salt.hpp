// Where the engine keeps an origin's storage. It names the folder of an origin by the origin's
// text and a random salt that it keeps in storage/salt under the profile folder:
// storage/<h>/<h>, h being the SHA-256 of the origin's text followed by the salt, in base64url
// without padding (once as the top origin, once as the frame's). A salt file of another length
// than 8 bytes is thrown away and a new salt made, which puts every origin in new, empty
// folders.
//
// C++ and GLib, no GTK: the unit tests use it on folders of their own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zev::shell::gtk {

inline constexpr std::size_t kSaltBytes = 8;

// "storage/<h>/<h>", relative to the profile folder.
std::filesystem::path storage_folder(std::string_view origin, std::string_view salt);

// The salt the engine will use, when the profile's salt file holds one.
std::optional<std::string> read_salt(const std::filesystem::path& profile);

// Writes the salt file whole (a complete file or none), readable by the user alone.
bool write_salt(const std::filesystem::path& profile, std::string_view salt);

// Eight random bytes.
std::string new_salt();

}  // namespace zev::shell::gtk
