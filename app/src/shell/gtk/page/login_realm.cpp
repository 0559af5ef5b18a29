/*
 * Sends a second, hand-written GET to a server that asks for a login and puts the realm found in
 * the raw answer into the given label. read_realm_from_server gathers what the fetch needs into an
 * Asked while still on the caller's thread, because the worker must not touch the view or the
 * request. A GTask then runs fetch_head on a worker, and on_fetched returns to the caller's main
 * context, where the label may be changed. The task owns the Asked and frees it.
 */
#include "shell/gtk/page/login_realm.hpp"

#include <string>

#include "core/login_texts.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

namespace {

constexpr guint kTimeoutSeconds = 3;
// Tested before each read, so the head can pass it by less than one buffer: 16383 bytes held plus
// a read of 2048 gives 18431.
constexpr gsize kHeadLimit = 16 * 1024;

struct Asked {
    std::string host;
    guint16 port = 0;
    std::string path;
    bool tls = false;
    // Set up and cleared by hand, and registered by its address, so an Asked must not be copied or
    // moved after g_weak_ref_init.
    GWeakRef label;
};

// The path of the view's address when it is on the request's server, else "/".
std::string path_on_server(WebKitWebView* view, const std::string& host, guint16 port) {
    const char* uri = webkit_web_view_get_uri(view);
    g_autoptr(GUri) parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (!parsed || !g_uri_get_host(parsed) || host != g_uri_get_host(parsed)) return "/";
    const int uri_port = g_uri_get_port(parsed);
    if (uri_port > 0 && uri_port != port) return "/";
    const char* path = g_uri_get_path(parsed);
    std::string target = path && *path ? path : "/";
    if (const char* query = g_uri_get_query(parsed)) target += std::string("?") + query;
    return target;
}

// Runs on a worker thread: the head of the server's answer, up to its empty line.
std::string fetch_head(const Asked& asked, GCancellable* cancellable) {
    auto client = GObjectPtr<GSocketClient>::adopt(g_socket_client_new());
    g_socket_client_set_timeout(client.get(), kTimeoutSeconds);
    g_socket_client_set_tls(client.get(), asked.tls);
    auto connection = GObjectPtr<GSocketConnection>::adopt(g_socket_client_connect_to_host(
        client.get(), asked.host.c_str(), asked.port, cancellable, nullptr));
    if (!connection) return "";
    // No credentials are sent, so a protected page answers with its login challenge again.
    const std::string request = "GET " + asked.path + " HTTP/1.1\r\nHost: " + asked.host + ":" +
                                std::to_string(asked.port) + "\r\nConnection: close\r\n\r\n";
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection.get()));
    if (!g_output_stream_write_all(out, request.data(), request.size(), nullptr, cancellable,
                                   nullptr))
        return "";
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection.get()));
    std::string head;
    char buffer[2048];
    while (head.size() < kHeadLimit && head.find("\r\n\r\n") == std::string::npos) {
        const gssize got = g_input_stream_read(in, buffer, sizeof buffer, cancellable, nullptr);
        // Zero is the end of the stream, negative an error, a timeout or a cancel; the bytes read
        // so far are still used.
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // Without an empty line, find gives npos and substr keeps everything read.
    return head.substr(0, head.find("\r\n\r\n"));
}

void on_fetched(GObject*, GAsyncResult* result, gpointer) {
    GTask* task = G_TASK(result);
    auto* asked = static_cast<Asked*>(g_task_get_task_data(task));
    // A cancelled task gives null here even when the worker had finished, so the label is left
    // alone after a cancel.
    g_autofree char* head = static_cast<char*>(g_task_propagate_pointer(task, nullptr));
    if (!head) return;
    const auto realm = realm_in_head(head);
    // Gives a strong reference or null, which keeps the label alive until the unref below.
    auto* label = static_cast<GtkLabel*>(g_weak_ref_get(&asked->label));
    if (!label) return;
    if (realm) gtk_label_set_text(label, login_detail(realm_text(*realm)).c_str());
    g_object_unref(label);
}

}  // namespace

bool realm_lost_bytes(std::string_view realm) {
    return realm.find("\xef\xbf\xbd") != std::string_view::npos;
}

void read_realm_from_server(WebKitWebView* view, WebKitAuthenticationRequest* request,
                            GtkLabel* detail, GCancellable* cancellable) {
    if (webkit_authentication_request_is_for_proxy(request)) return;
    const char* host = webkit_authentication_request_get_host(request);
    if (!host) return;
    auto* asked = new Asked;
    asked->host = host;
    asked->port = static_cast<guint16>(webkit_authentication_request_get_port(request));
    asked->path = path_on_server(view, asked->host, asked->port);
    const char* uri = webkit_web_view_get_uri(view);
    asked->tls = uri && g_str_has_prefix(uri, "https:");
    g_weak_ref_init(&asked->label, detail);
    // No source object is given, so the task keeps neither the view nor the label alive.
    GTask* task = g_task_new(nullptr, cancellable, on_fetched, nullptr);
    g_task_set_task_data(task, asked, [](gpointer data) {
        auto* done = static_cast<Asked*>(data);
        g_weak_ref_clear(&done->label);
        delete done;
    });
    g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable* cancel) {
        const std::string head = fetch_head(*static_cast<Asked*>(data), cancel);
        g_task_return_pointer(t, g_strdup(head.c_str()), g_free);
    });
    g_object_unref(task);
}

}  // namespace zev::shell::gtk
