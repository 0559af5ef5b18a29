/*
 * Joins the command handler, the menu hooks and the window setup into the two values that main
 * passes to the shell. Page commands reach one Commands object, made on the first call, and its
 * probe callback forwards to a ProbeLoader that the callback itself keeps alive. The configuration
 * holds only fixed facts, apart from the automation flag.
 */
#include "host/host.hpp"

#include <memory>

#include "core/identity.hpp"
#include "host/app_menu.hpp"
#include "host/main_window.hpp"
#include "host/probe_loader.hpp"

namespace zev::host {

namespace {

shell::CommandHandler command_handler() {
    // Made on the first call, when the application exists to post replies through.
    auto commands = std::make_shared<std::unique_ptr<Commands>>();
    // Copies of this handler share the outer pointer, so whichever copy runs first makes the
    // commands and the others find them.
    return [commands](shell::App& app, const shell::CommandCall& call, Respond respond) {
        if (!*commands) {
            // Shared because a ProbeLoader holds a once_flag and so can be neither copied nor
            // moved into the lambda.
            auto loader = std::make_shared<ProbeLoader>(ProbeLoader::default_locations());
            // The commands live in this handler, which the app holds: `app` outlives them.
            *commands = std::make_unique<Commands>(
                app.poster(),
                [loader](std::string_view endereco, std::stop_token stop) {
                    return loader->testar_servidor(endereco, std::move(stop));
                },
                [&app](std::string_view base, std::string_view apelido) {
                    app.name_server(base, apelido);
                });
        }
        return (*commands)->dispatch(call.name, call.args, std::move(respond));
    };
}

}  // namespace

shell::Builder builder() {
    return {command_handler(), menu, on_menu_event, setup};
}

shell::Configuration configuration(bool automation) {
    shell::Configuration configuration;
    configuration.app_id = kAppId;
    configuration.product_name = kProductName;
    configuration.version = kVersion;
    configuration.admits = is_local_origin;
    configuration.local_answers = constant_answers();
    configuration.serve_local = [](std::string_view path) {
        return serve_embedded(embedded_table(), path);
    };
    configuration.automation = automation;
    return configuration;
}

}  // namespace zev::host
