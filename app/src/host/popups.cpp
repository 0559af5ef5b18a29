#include "host/popups.hpp"

#include "core/popup_label.hpp"
#include "host/main_window.hpp"

namespace zev::host {

namespace {

shell::NewWindowAnswer reuse(shell::Window& window, const shell::NewWindowRequest& request) {
    // Each step is attempted whatever the previous one gave; the request is refused anyway.
    window.navigate(request.url);
    window.show();
    window.focus();
    return {};
}

shell::NewWindowAnswer create(shell::App& app, std::string label,
                              const shell::NewWindowRequest& request) {
    // The shared settings keep the inner size at 1600 x 950 whatever size the page asked for.
    shell::WindowDescription description = shared_description(app, std::move(label), "about:blank");
    description.position = request.position;
    description.requested_position = true;
    description.opener = request.opener;
    Result<shell::WindowRef> window = app.create_window(std::move(description));
    if (!window) return {};
    return {window.value()};
}

}  // namespace

shell::NewWindowAnswer on_new_window(shell::App& app, const shell::NewWindowRequest& request) {
    std::string label = popup_label(url_path(request.url));
    if (shell::WindowRef open = app.window(label)) return reuse(*open, request);
    return create(app, std::move(label), request);
}

}  // namespace zev::host
