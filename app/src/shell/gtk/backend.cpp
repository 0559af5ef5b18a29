/*
 * Builds the GTK application behind the shell's common entry point; the render policy is applied
 * before GtkShellApp::create runs.
 */
#include "shell/backend.hpp"

#include "shell/gtk/gtk_app.hpp"
#include "shell/gtk/render_policy.hpp"

namespace zev::shell {

Result<std::unique_ptr<RunnableApp>> create_app(const Configuration& configuration,
                                                const Builder& builder) {
    gtk::apply_render_policy();
    return gtk::GtkShellApp::create(configuration, builder);
}

}  // namespace zev::shell
