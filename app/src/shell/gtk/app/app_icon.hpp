// The application's icon on every window, looked up in the icon theme by the app's identifier.
#pragma once

#include <string>

namespace zev::shell::gtk {

// Needs an open display. Adds the icon folders of this build to the display's icon theme, the
// build tree's copy beside the executable and an installed tree's share/icons, then makes
// `icon_name` the default icon of every window.
void install_app_icon(const std::string& icon_name);

}  // namespace zev::shell::gtk
