// A small notice over a window's page about one download: its progress, then its outcome
// with a button that opens the folder. Notices of one window stack in its bottom right corner.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "shell/gtk/gobject_ptr.hpp"

namespace zev::shell::gtk {

class DownloadNotice {
  public:
    // Shows nothing for a download of no view, or of a view outside a window's overlay.
    explicit DownloadNotice(WebKitWebView* view);

    void show_progress(const std::string& text);
    // The outcome, with "Abrir pasta" when a folder is given; the notice goes away by itself.
    void show_done(const std::string& text, const std::optional<std::string>& folder);

  private:
    GObjectPtr<GtkWidget> row_;
    GtkLabel* label_ = nullptr;  // owned by the row
    GtkWidget* open_ = nullptr;  // owned by the row
};

}  // namespace zev::shell::gtk
