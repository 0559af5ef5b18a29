/*
 * Builds the window description that the main window and the pop-ups start from, and opens the
 * main window with it; its new-window hook leads to on_new_window, which comes back here for the
 * next description.
 */
#include "host/main_window.hpp"

#include "core/identity.hpp"
#include "core/init_script.hpp"
#include "core/plain_text.hpp"
#include "host/popups.hpp"

namespace zev::host {

void on_document_title(shell::Window& window, std::string_view title) {
    // A window that is already gone keeps nothing to update.
    window.set_title(window_title_text(title));
}

shell::WindowDescription shared_description(shell::App& app, std::string label, std::string url) {
    shell::WindowDescription description;
    description.label = std::move(label);
    description.url = std::move(url);
    description.init_scripts.push_back({std::string(kInitScript), true});
    description.drag_drop_handling = false;
    description.title = kInitialTitle;
    description.inner_size = shell::Size{kInnerWidth, kInnerHeight};
    description.on_document_title = on_document_title;
    // The hook keeps a reference to `app`, so it must not run after the app is gone.
    description.on_new_window = [&app](const shell::NewWindowRequest& request) {
        return on_new_window(app, request);
    };
    return description;
}

Status setup(shell::App& app) {
    shell::WindowDescription description =
        shared_description(app, std::string(kMainLabel), std::string(kFirstAddress));
    // Set after the shared part because only the main window has a minimum size; pop-ups are made
    // without one.
    description.min_inner_size = shell::Size{kMinInnerWidth, kMinInnerHeight};
    Result<shell::WindowRef> window = app.create_window(std::move(description));
    if (!window) return window.error();
    return Done{};
}

}  // namespace zev::host
