#include "shell/backend.hpp"

#include "shell/gtk/gtk_app.hpp"

namespace zev::shell {

Result<std::unique_ptr<RunnableApp>> create_app(const Configuration& configuration,
                                                const Builder& builder) {
    return gtk::GtkShellApp::create(configuration, builder);
}

}  // namespace zev::shell
