/*
 * Creates the application, gives it its menu and enters its loop; a failure before the loop
 * becomes the returned status, while a setup failure is reported from the ready callback, which
 * asks the application to exit.
 */
#include "shell/startup.hpp"

#include <ostream>

#include "core/identity.hpp"

namespace zev::shell {

namespace {

Result<std::unique_ptr<RunnableApp>> build(const CreateApp& create, const Builder& builder,
                                           const Configuration& configuration) {
    auto created = create(configuration, builder);
    if (!created) return created;
    if (builder.menu) {
        Result<Menu> menu = builder.menu(*created.value());
        if (!menu) return menu.error();
        created.value()->set_menu(std::move(menu.value()));
    }
    return created;
}

}  // namespace

int start(const CreateApp& create, const Builder& builder, const Configuration& configuration,
          std::ostream& errors) {
    auto built = build(create, builder, configuration);
    if (!built) {
        errors << kBuildFailure << ": " << built.error().message << std::endl;
        return kStartFailureStatus;
    }
    RunnableApp& app = *built.value();
    return app.run([&] {
        // An empty setup function counts as success. The callback captures by reference, so it
        // must not be called once start() has returned.
        const Status setup = builder.setup ? builder.setup(app) : Status(Done{});
        if (!setup) {
            errors << kSetupFailure << setup.error().message << std::endl;
            app.exit(kStartFailureStatus);
        }
    });
}

}  // namespace zev::shell
