/*
 * Builds one hidden row per download inside a stack shared by the window's overlay, then reveals
 * and updates it as texts arrive. The row leaves the stack through its close button or a timer
 * started with the outcome, whichever comes first. The notice object and each running timer hold
 * their own reference to the row, so neither depends on the other's lifetime.
 */
#include "shell/gtk/download_notice.hpp"

#include "core/browser_texts.hpp"
#include "shell/gtk/overlay_stack.hpp"

namespace zev::shell::gtk {

namespace {

constexpr guint kDoneSeconds = 10;
constexpr const char* kStackKey = "zev-download-notices";
constexpr const char* kFolderKey = "zev-folder";

// A row already taken out has no parent, so the timer firing after a click on close does nothing.
void remove_row(GtkWidget* row) {
    if (GtkWidget* stack = gtk_widget_get_parent(row)) gtk_box_remove(GTK_BOX(stack), row);
}

void on_close(GtkButton*, gpointer row) {
    remove_row(GTK_WIDGET(row));
}

void on_open_folder(GtkButton* button, gpointer) {
    const char* folder = static_cast<const char*>(g_object_get_data(G_OBJECT(button), kFolderKey));
    // The conversion gives null for a path that is not absolute, and the click then opens nothing.
    g_autofree char* uri = folder ? g_filename_to_uri(folder, nullptr, nullptr) : nullptr;
    if (!uri) return;
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(button));
    gtk_show_uri(GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, uri, GDK_CURRENT_TIME);
}

GtkWidget* text_button(std::string_view text) {
    return gtk_button_new_with_label(std::string(text).c_str());  // no mnemonic, no markup
}

}  // namespace

DownloadNotice::DownloadNotice(WebKitWebView* view) {
    GtkWidget* parent = view ? gtk_widget_get_parent(GTK_WIDGET(view)) : nullptr;
    // Returning here leaves row_ empty, which is what makes both show methods do nothing.
    if (!parent || !GTK_IS_OVERLAY(parent)) return;
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    // Sinking the floating reference gives the notice its own hold on the row. The row, and with
    // it label_ and open_, therefore stays valid after it is removed from the stack, and late
    // progress merely updates a widget nobody sees.
    row_ = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(row)));
    gtk_widget_add_css_class(row, "osd");
    gtk_widget_add_css_class(row, "zev-download");
    gtk_widget_add_css_class(row, "zev-box");
    label_ = GTK_LABEL(gtk_label_new(nullptr));
    gtk_label_set_ellipsize(label_, PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(label_, 48);
    gtk_widget_set_margin_start(GTK_WIDGET(label_), 12);
    gtk_box_append(GTK_BOX(row), GTK_WIDGET(label_));
    open_ = text_button(kOpenFolderText);
    gtk_widget_set_visible(open_, FALSE);
    g_signal_connect(open_, "clicked", G_CALLBACK(on_open_folder), nullptr);
    gtk_box_append(GTK_BOX(row), open_);
    GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic");
    gtk_widget_set_tooltip_text(close, std::string(kCloseText).c_str());
    gtk_button_set_has_frame(GTK_BUTTON(close), FALSE);
    g_signal_connect(close, "clicked", G_CALLBACK(on_close), row);
    gtk_box_append(GTK_BOX(row), close);
    // Stays hidden until the first text, so an empty label never appears.
    gtk_widget_set_visible(row, FALSE);
    gtk_box_append(GTK_BOX(overlay_stack(GTK_OVERLAY(parent), kStackKey,
                                         {GTK_ALIGN_END, GTK_ALIGN_END, 0, 12, 12})),
                   row);
}

void DownloadNotice::show_progress(const std::string& text) {
    if (!row_) return;
    gtk_label_set_text(label_, text.c_str());
    gtk_widget_set_visible(row_.get(), TRUE);
}

void DownloadNotice::show_done(const std::string& text, const std::optional<std::string>& folder) {
    if (!row_) return;
    gtk_label_set_text(label_, text.c_str());
    if (folder) {
        // The button owns this copy of the path and frees it with itself or when a new one
        // replaces it.
        g_object_set_data_full(G_OBJECT(open_), kFolderKey, g_strdup(folder->c_str()), g_free);
        gtk_widget_set_visible(open_, TRUE);
    }
    gtk_widget_set_visible(row_.get(), TRUE);
    // The timer gets its own counted reference, dropped by the destroy callback once the source is
    // removed, so the row still goes away when the DownloadNotice is gone first.
    g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, kDoneSeconds,
        [](gpointer row) -> gboolean {
            remove_row(static_cast<GObjectPtr<GtkWidget>*>(row)->get());
            return G_SOURCE_REMOVE;
        },
        new GObjectPtr<GtkWidget>(row_),
        [](gpointer row) { delete static_cast<GObjectPtr<GtkWidget>*>(row); });
}

}  // namespace zev::shell::gtk
