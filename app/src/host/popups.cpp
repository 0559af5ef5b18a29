#include "host/popups.hpp"

#include "core/popup_address.hpp"
#include "core/popup_label.hpp"
#include "host/main_window.hpp"

namespace zev::host {

namespace {

shell::NewWindowAnswer reuse(shell::Window& window, const std::string& address) {
    // An address that may not go there leaves the window as it is.
    if (!may_load_in_reused_window(address)) return {};
    // Each step is attempted whatever the previous one gave; the request is refused anyway.
    window.navigate(address);
    window.show();
    window.focus();
    return {};
}

shell::NewWindowAnswer create(shell::App& app, std::string label,
                              const shell::NewWindowRequest& request) {
    if (request.admit_new_window && !request.admit_new_window()) return {};
    // The shared settings keep the inner size at 1600 x 950 whatever size the page asked for.
    shell::WindowDescription description = shared_description(app, std::move(label), "about:blank");
    description.position = request.position;
    description.requested_position = true;
    description.opener = request.opener;
    if (description.label.empty())
        description.label_of_address = [](std::string_view url) {
            return popup_label(url_path(url));
        };
    Result<shell::WindowRef> window = app.create_window(std::move(description));
    if (!window) return {};
    return {window.value()};
}

}  // namespace

shell::NewWindowAnswer on_new_window(shell::App& app, const shell::NewWindowRequest& request) {
    // The empty page is always a window of its own, labelled once its page goes somewhere.
    if (is_blank_address(request.url)) return create(app, "", request);
    const std::string address = requested_address(request.url);
    std::string label = popup_label(url_path(address));
    if (shell::WindowRef open = app.window(label)) return reuse(*open, address);
    return create(app, std::move(label), request);
}

}  // namespace zev::host
