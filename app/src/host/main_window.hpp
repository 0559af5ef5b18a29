// The main window, its shared web-view settings, and the handlers every window carries.
#pragma once

#include "shell/shell.hpp"

namespace zev::host {

// Sets the window's title to the document title exactly as reported.
void on_document_title(shell::Window& window, std::string_view title);

// The settings that the main window and every secondary window share.
shell::WindowDescription shared_description(shell::App& app, std::string label, std::string url);

// Creates the main window "principal" on the embedded chooser page.
Status setup(shell::App& app);

}  // namespace zev::host
