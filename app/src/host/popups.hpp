// The new-window handler of every window: one secondary window per pop-up label.
#pragma once

#include "shell/shell.hpp"

namespace zev::host {

// Sends the request to the open window of its pop-up label and refuses it, or hands it over
// to a new secondary window under that label. A request for the empty page always gets a new
// window, without a label until its page goes somewhere. A window that cannot be made refuses
// the request too.
shell::NewWindowAnswer on_new_window(shell::App& app, const shell::NewWindowRequest& request);

}  // namespace zev::host
