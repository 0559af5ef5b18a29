// A small notice over a window's page about one download: its progress with "Cancelar", then
// its outcome with buttons that open the file and its folder. While the download runs the
// notice cannot be closed, so no download goes on unseen. Notices of one window stack in its
// bottom right corner.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

class DownloadNotice {
  public:
    // Shows nothing for a download of no view, or of a view outside a window's overlay.
    explicit DownloadNotice(WebKitWebView* view);

    // The text of a running download; "Cancelar" calls `on_cancel`.
    void show_progress(const std::string& text, std::function<void()> on_cancel);
    // The outcome, with "Abrir pasta" when a saved file is given and "Abrir" too when it
    // `may_open`; the notice stays until the operator closes it or a download of the same
    // window starts.
    void show_done(const std::string& text, const std::optional<std::string>& file,
                   bool may_open = false);

  private:
    GObjectPtr<GtkWidget> row_;
    GtkLabel* label_ = nullptr;       // owned by the row
    GtkWidget* open_file_ = nullptr;  // owned by the row
    GtkWidget* open_folder_ = nullptr;
    GtkWidget* cancel_ = nullptr;
    GtkWidget* close_ = nullptr;
};

}  // namespace zev::shell::gtk
