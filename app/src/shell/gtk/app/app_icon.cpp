/*
 * Adds the icon folders around the running program to the display's icon theme and sets the
 * default icon by name, so GTK finds the image through the theme.
 */
#include "shell/gtk/app/app_icon.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace zev::shell::gtk {

namespace {

// Icon theme folders (each holding hicolor/...) of a build tree and of an installed tree.
std::vector<std::filesystem::path> icon_folders() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = program.parent_path();
    // A program at /usr/bin/app gives /usr/bin/icons and /usr/share/icons.
    return {folder / "icons", folder.parent_path() / "share" / "icons"};
}

}  // namespace

void install_app_icon(const std::string& icon_name) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(display);
    for (const auto& folder : icon_folders()) {
        std::error_code error;
        // Only a folder that really holds hicolor is added; one that cannot be examined counts as
        // absent.
        if (std::filesystem::is_directory(folder / "hicolor", error))
            gtk_icon_theme_add_search_path(theme, folder.c_str());
    }
    gtk_window_set_default_icon_name(icon_name.c_str());
}

}  // namespace zev::shell::gtk
