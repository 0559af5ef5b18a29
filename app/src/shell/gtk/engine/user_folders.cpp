/*
 * Builds the per-app paths by joining the app id to GLib's base folders, and lists them ahead of
 * the plain configuration and home folders, without creating or checking any of them here.
 */
#include "shell/gtk/engine/user_folders.hpp"

#include <glib.h>

namespace zev::shell::gtk {

namespace {

// The returned string copies the path before g_autofree frees GLib's buffer.
std::string inside(const char* base, const std::string& app_id) {
    g_autofree char* path = g_build_filename(base, app_id.c_str(), nullptr);
    return path;
}

}  // namespace

std::string data_profile(const std::string& app_id) {
    return inside(g_get_user_data_dir(), app_id);
}

std::vector<ProfileFolder> user_folders(const std::string& app_id) {
    return {
        {data_profile(app_id), true, true},
        {inside(g_get_user_cache_dir(), app_id), true},
        {g_get_user_config_dir()},
        {g_get_home_dir()},
    };
}

}  // namespace zev::shell::gtk
