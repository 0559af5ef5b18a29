// The libraries' own texts (the engine's context menu and form texts, GTK's dialogs) in the
// product's Portuguese whatever the locale. Called before GTK and the engine start: their
// web processes inherit the environment.
#pragma once

namespace zev::shell::gtk {

void use_portuguese_messages();

}  // namespace zev::shell::gtk
