#include "shell/gtk/page/printing.hpp"

#include <string>

#include "core/download_name.hpp"
#include "core/print_name.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

namespace {

// The XDG setting when there is one, else ~/Documents.
std::string documents_folder() {
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) return folder;
    g_autofree char* path = g_build_filename(g_get_home_dir(), "Documents", nullptr);
    return path;
}

// The page's title as a PDF name that no file of the folder has yet, numbered as downloads are
// ("contrato (1).pdf"): the dialog never proposes to replace a document.
std::string free_print_name(const std::string& folder, std::string_view title) {
    const std::string name = print_file_name(title);
    const auto free = first_free_name(name, [&](const std::string& candidate) {
        g_autofree char* path = g_build_filename(folder.c_str(), candidate.c_str(), nullptr);
        return g_file_test(path, G_FILE_TEST_EXISTS) || g_file_test(path, G_FILE_TEST_IS_SYMLINK);
    });
    return free.value_or(name);
}

void aim_print_to_file(WebKitPrintOperation* operation, WebKitWebView* view) {
    const char* title = webkit_web_view_get_title(view);
    const std::string folder = documents_folder();
    g_mkdir_with_parents(folder.c_str(), 0755);  // the file's printer writes into it, if it can
    const std::string name = free_print_name(folder, title ? title : "");
    g_autofree char* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    g_autofree char* uri = g_filename_to_uri(path, nullptr, nullptr);
    if (!uri) return;
    auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_settings_new());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(operation, settings.get());
}

// The engine's own handler then opens the dialog.
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
    aim_print_to_file(operation, view);
    return FALSE;
}

}  // namespace

void install_printing(WebKitWebView* view) {
    g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr);
}

void print_page(WebKitWebView* view) {
    auto operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view));
    aim_print_to_file(operation.get(), view);
    // A view outside any window has no root, and the dialog then opens without a parent.
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
    webkit_print_operation_run_dialog(operation.get(),
                                      GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr);
}

}  // namespace zev::shell::gtk
