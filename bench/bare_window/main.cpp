// The smallest program that shows the chooser page: one GtkWindow with one WebKitWebView that
// loads zev://localhost/index.html from the embedded table, with a stand-in for the command
// bridge that answers `produto` (so the page reaches its title), a persistent network session in
// a temporary folder, and the app's choice of renderers. Its start-up time and memory are the
// floor the app is measured against. `zev_bare_window URL` loads URL instead (a server's page).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/embedded_files.hpp"
#include "produto_stub.hpp"
#include "shell/gtk/engine/render_policy.hpp"

namespace {

constexpr const char* kScheme = "zev";
constexpr const char* kOrigin = "zev://localhost";

void on_request(WebKitURISchemeRequest* request, gpointer) {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<zev::ServedFile> file;
    if (uri.starts_with(kOrigin))
        file = zev::serve_embedded(zev::embedded_table(),
                                   std::string_view(uri).substr(std::string_view(kOrigin).size()));
    if (!file) {
        g_autoptr(GError) error =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        return;
    }
    const std::string mime = file->content_type.substr(0, file->content_type.find(';'));
    auto* content = new std::string(std::move(file->content));
    GBytes* bytes = g_bytes_new_with_free_func(
        content->data(), content->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        content);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    g_bytes_unref(bytes);
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer window) {
    if (const char* title = webkit_web_view_get_title(view))
        gtk_window_set_title(GTK_WINDOW(window), title);
}

gboolean on_terminate(gpointer window) {
    gtk_window_destroy(GTK_WINDOW(window));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    zev::shell::gtk::apply_render_policy();  // the app's renderers, so that this stays the floor
    gtk_init();

    g_autoptr(GError) error = nullptr;
    g_autofree char* profile = g_dir_make_tmp("zev-bare-XXXXXX", &error);
    if (!profile) {
        g_printerr("zev_bare_window: %s\n", error->message);
        return 1;
    }
    g_autofree char* data = g_build_filename(profile, "data", nullptr);
    g_autofree char* cache = g_build_filename(profile, "cache", nullptr);

    g_autoptr(WebKitWebContext) context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, kScheme, on_request, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_local(
        webkit_web_context_get_security_manager(context), kScheme);
    g_autoptr(WebKitNetworkSession) session = webkit_network_session_new(data, cache);

    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "ZEV");
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 950);
    // The chooser learns its role from the bridge; a stand-in answers it here.
    g_autoptr(WebKitUserContentManager) scripts = webkit_user_content_manager_new();
    WebKitUserScript* stub =
        webkit_user_script_new(kProdutoStub, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, stub);
    webkit_user_script_unref(stub);
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session",
                                session, "user-content-manager", scripts, nullptr));
    g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
    gtk_window_set_child(GTK_WINDOW(window), view);

    g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
    // Ended by the benchmark with SIGTERM: close the window so the profile folder goes away.
    g_unix_signal_add(SIGTERM, on_terminate, window);
    // Another first page when one is given: a server's page, to compare the app's at it.
    const std::string first = argc > 1 ? argv[1] : std::string(kOrigin) + "/index.html";
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), first.c_str());
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);

    std::error_code ignored;
    std::filesystem::remove_all(profile, ignored);
    return 0;
}
