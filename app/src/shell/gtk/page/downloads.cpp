#include "shell/gtk/page/downloads.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/browser_texts.hpp"
#include "core/download_name.hpp"
#include "core/download_types.hpp"
#include "shell/gtk/boxes/download_notice.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/page_origin.hpp"
#include "shell/gtk/page/page_pace.hpp"

namespace zev::shell::gtk {

namespace {

// The XDG setting when there is one, else ~/Downloads.
std::string downloads_folder() {
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
    g_autofree char* path = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
    return path;
}

struct Reserved {
    std::string path;
    ino_t inode = 0;
};

// Creates an empty file under the first free numbered name: the name is ours from then on,
// whatever other downloads do at the same time. The engine writes to a file of its own beside
// it and moves that over this one when the download is complete.
std::optional<Reserved> reserve(const std::string& folder, const std::string& name) {
    std::optional<Reserved> reserved;
    first_free_name(name, [&](const std::string& candidate) {
        g_autofree char* path = g_build_filename(folder.c_str(), candidate.c_str(), nullptr);
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return errno == EEXIST;  // any other error ends the search, unreserved
        struct stat status {};
        fstat(fd, &status);
        close(fd);
        reserved = Reserved{path, status.st_ino};
        return false;
    });
    return reserved;
}

// Removes the reservation if it is still the empty file made for it.
void release(const Reserved& reserved) {
    struct stat status {};
    if (stat(reserved.path.c_str(), &status) == 0 && status.st_ino == reserved.inode &&
        status.st_size == 0)
        g_unlink(reserved.path.c_str());
}

constexpr std::size_t kSniffBytes = 4096;

// Whether the saved file may be opened from the notice: what GIO makes of its name and, apart,
// of its first bytes, and its executable bit.
bool opens_as_document(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char data[kSniffBytes];
    const ssize_t read_bytes = read(fd, data, sizeof data);
    close(fd);
    if (read_bytes < 0) return false;
    g_autofree char* name = g_path_get_basename(path.c_str());
    g_autofree char* by_name = g_content_type_guess(name, nullptr, 0, nullptr);
    g_autofree char* by_data = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(data),
                                                    static_cast<gsize>(read_bytes), nullptr);
    g_autofree char* name_type = g_content_type_get_mime_type(by_name);
    g_autofree char* data_type = g_content_type_get_mime_type(by_data);
    return name_type && data_type &&
           zev::opens_as_document(name_type, data_type, (status.st_mode & 0111) != 0);
}

constexpr const char* kStateKey = "zev-download";
constexpr gint64 kProgressMicroseconds = 250'000;

// What one download needs; kept with the download.
struct Download {
    explicit Download(WebKitWebView* view) : notice(view) {}
    DownloadNotice notice;
    std::string name = "download";
    std::string folder_name = "Downloads";
    std::optional<Reserved> reserved;
    bool failed = false;
    bool cancelled = false;
    bool by_operator = false;
    gint64 shown_at = 0;
};

Download* state_of(WebKitDownload* download) {
    return static_cast<Download*>(g_object_get_data(G_OBJECT(download), kStateKey));
}

std::optional<std::uint64_t> total_of(WebKitDownload* download) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 length = response ? webkit_uri_response_get_content_length(response) : 0;
    return length ? std::optional<std::uint64_t>(length) : std::nullopt;
}

void show_progress(WebKitDownload* download, Download& state) {
    state.shown_at = g_get_monotonic_time();
    state.notice.show_progress(
        download_progress_text(state.name, webkit_download_get_received_data_length(download),
                               total_of(download)),
        [download] {
            if (Download* s = state_of(download)) s->cancelled = true;
            webkit_download_cancel(download);
        });
}

void save(WebKitDownload* download, Download& state) {
    const std::string folder = downloads_folder();
    g_autofree char* base = g_path_get_basename(folder.c_str());
    state.folder_name = base;
    if (g_mkdir_with_parents(folder.c_str(), 0755) == 0)
        state.reserved = reserve(folder, state.name);
    if (!state.reserved) {
        webkit_download_cancel(download);  // reported as failed
        return;
    }
    g_autofree char* file = g_path_get_basename(state.reserved->path.c_str());
    state.name = file;
    show_progress(download, state);
    webkit_download_set_allow_overwrite(download, TRUE);  // over the reservation only
    webkit_download_set_destination(download, state.reserved->path.c_str());
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* state = static_cast<Download*>(data);
    state->name = safe_download_name(suggested ? suggested : "");
    // The destination is set once the download may go: at once, or when the operator says so.
    auto held = GObjectPtr<WebKitDownload>::retain(download);
    admit_download(webkit_download_get_web_view(download), state->by_operator, [held](bool go) {
        Download* s = state_of(held.get());
        if (!s || s->failed) return;
        if (go)
            save(held.get(), *s);
        else
            webkit_download_cancel(held.get());
    });
    return TRUE;
}

void on_received_data(WebKitDownload* download, guint64, gpointer data) {
    auto* state = static_cast<Download*>(data);
    if (g_get_monotonic_time() - state->shown_at >= kProgressMicroseconds)
        show_progress(download, *state);
}

void on_failed(WebKitDownload*, GError*, gpointer data) {
    auto* state = static_cast<Download*>(data);
    state->failed = true;
    if (state->reserved) release(*state->reserved);
    state->notice.show_done(
        state->cancelled ? download_cancelled_text(state->name) : download_failed_text(state->name),
        std::nullopt);
}

void on_finished(WebKitDownload* download, gpointer data) {
    auto* state = static_cast<Download*>(data);
    if (!state->failed && state->reserved)
        state->notice.show_done(downloaded_text(state->name, state->folder_name),
                                state->reserved->path, opens_as_document(state->reserved->path));
    g_signal_handlers_disconnect_by_data(download, state);
}

void on_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    // An empty window whose first navigation is this download goes once it ends: its opener's
    // window shows the notice.
    WebKitWebView* opener = view ? opener_while_empty(view) : nullptr;
    auto* state = new Download(opener ? opener : view);
    state->by_operator = view && take_operator_input(view);
    g_object_set_data_full(G_OBJECT(download), kStateKey, state,
                           [](gpointer s) { delete static_cast<Download*>(s); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
    g_signal_connect(download, "received-data", G_CALLBACK(on_received_data), state);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), state);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), state);
}

}  // namespace

void install_downloads(WebKitNetworkSession* session) {
    if (session) g_signal_connect(session, "download-started", G_CALLBACK(on_started), nullptr);
}

}  // namespace zev::shell::gtk
