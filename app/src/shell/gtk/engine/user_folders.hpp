// The user's folders that the app and the engine use, as GLib finds them (XDG variables, or
// their defaults under HOME).
#pragma once

#include <string>
#include <vector>

#include "core/profile_folders.hpp"

namespace zev::shell::gtk {

// The profile folder that keeps the browser storage: $XDG_DATA_HOME/<app id>.
std::string data_profile(const std::string& app_id);

// The profile folders, then the folders that the engine's page sandbox shares with its web
// processes (it ends the app when one of them is a file).
std::vector<ProfileFolder> user_folders(const std::string& app_id);

}  // namespace zev::shell::gtk
