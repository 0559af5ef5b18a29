#include "shell/backend.hpp"

#include "shell/gtk/app/gtk_app.hpp"
#include "shell/gtk/app/heap_trim.hpp"
#include "shell/gtk/app/messages_language.hpp"
#include "shell/gtk/engine/render_policy.hpp"
#include "shell/gtk/engine/scrollbars.hpp"
#include "shell/gtk/engine/user_folders.hpp"

namespace zev::shell {

Result<std::unique_ptr<RunnableApp>> create_app(const Configuration& configuration,
                                                const Builder& builder) {
    // Before anything reads the locale: GTK and the engine's processes pick it up at their start.
    gtk::use_portuguese_messages();
    // Before the engine starts: it ends the app on a folder it cannot use, and drops the
    // browser storage it cannot write.
    if (Status folders = check_profile_folders(gtk::user_folders(configuration.app_id)); !folders)
        return folders.error();
    const bool gpu = gtk::apply_render_policy();
    if (!gpu) gtk::follow_painting_with_heap();
    auto app = gtk::GtkShellApp::create(configuration, builder);
    if (app && !gpu) gtk::use_classic_scrollbars();
    return app;
}

}  // namespace zev::shell
