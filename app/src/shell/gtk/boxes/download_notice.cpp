/*
 * Shows one download as a row of label and buttons in a stack over the page. The constructor
 * builds the row hidden, show_progress reveals it with the cancel button, and show_done swaps that
 * for the close and open buttons. The click handlers are plain functions, so what they need
 * travels as data on the buttons: a path to open or the function that cancels. A mark on a
 * finished row lets the next download's constructor clear it away.
 */
#include "shell/gtk/boxes/download_notice.hpp"

#include "core/browser_texts.hpp"
#include "shell/gtk/boxes/overlay_stack.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kStackKey = "zev-download-notices";
constexpr const char* kPathKey = "zev-path";
constexpr const char* kCancelKey = "zev-cancel";
constexpr const char* kDoneKey = "zev-done";

// Does nothing for a row already out of its stack. Removal drops only the stack's reference: a
// DownloadNotice that still exists holds its own, so its widget pointers stay valid.
void remove_row(GtkWidget* row) {
    if (GtkWidget* stack = gtk_widget_get_parent(row)) gtk_box_remove(GTK_BOX(stack), row);
}

// A finished download's notice stays until the operator closes it or starts another download.
void remove_finished_rows(GtkWidget* stack) {
    GtkWidget* child = gtk_widget_get_first_child(stack);
    while (child) {
        // Read before the removal, because a removed row no longer has a sibling to continue from.
        GtkWidget* next = gtk_widget_get_next_sibling(child);
        if (g_object_get_data(G_OBJECT(child), kDoneKey)) remove_row(child);
        child = next;
    }
}

void on_close(GtkButton*, gpointer row) {
    remove_row(GTK_WIDGET(row));
}

// Serves both the file and the folder button, which differ only in the path stored on them.
// Without a path, or with one that cannot become a URI, the click does nothing.
void on_open(GtkButton* button, gpointer) {
    const char* path = static_cast<const char*>(g_object_get_data(G_OBJECT(button), kPathKey));
    g_autofree char* uri = path ? g_filename_to_uri(path, nullptr, nullptr) : nullptr;
    if (!uri) return;
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(button));
    gtk_show_uri(GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, uri, GDK_CURRENT_TIME);
}

void on_cancel(GtkButton* button, gpointer) {
    auto* cancel =
        static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(button), kCancelKey));
    if (cancel && *cancel) (*cancel)();
}

// Starts hidden: set_path or show_progress reveals the button once it has something to act on.
GtkWidget* text_button(std::string_view text, GCallback on_click) {
    GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());  // no markup
    gtk_widget_set_visible(button, FALSE);
    g_signal_connect(button, "clicked", on_click, nullptr);
    return button;
}

void set_path(GtkWidget* button, const std::string& path) {
    g_object_set_data_full(G_OBJECT(button), kPathKey, g_strdup(path.c_str()), g_free);
    gtk_widget_set_visible(button, TRUE);
}

}  // namespace

DownloadNotice::DownloadNotice(WebKitWebView* view) {
    GtkWidget* parent = view ? gtk_widget_get_parent(GTK_WIDGET(view)) : nullptr;
    if (!parent || !GTK_IS_OVERLAY(parent)) return;
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    // Sinking the floating reference makes it a real one, which adopt takes over without adding
    // another; the stack adds its own when the row is appended.
    row_ = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(row)));
    gtk_widget_add_css_class(row, "osd");
    gtk_widget_add_css_class(row, "zev-download");
    gtk_widget_add_css_class(row, "zev-box");
    label_ = GTK_LABEL(gtk_label_new(nullptr));
    gtk_label_set_ellipsize(label_, PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(label_, 48);
    gtk_widget_set_margin_start(GTK_WIDGET(label_), 12);
    gtk_box_append(GTK_BOX(row), GTK_WIDGET(label_));
    open_file_ = text_button(kOpenFileText, G_CALLBACK(on_open));
    open_folder_ = text_button(kOpenFolderText, G_CALLBACK(on_open));
    cancel_ = text_button(kCancelText, G_CALLBACK(on_cancel));
    for (GtkWidget* button : {open_file_, open_folder_, cancel_})
        gtk_box_append(GTK_BOX(row), button);
    close_ = gtk_button_new_from_icon_name("window-close-symbolic");
    gtk_widget_set_tooltip_text(close_, std::string(kCloseText).c_str());
    gtk_button_set_has_frame(GTK_BUTTON(close_), FALSE);
    g_signal_connect(close_, "clicked", G_CALLBACK(on_close), row);
    gtk_box_append(GTK_BOX(row), close_);
    gtk_widget_set_visible(row, FALSE);
    GtkWidget* stack =
        overlay_stack(GTK_OVERLAY(parent), kStackKey, {GTK_ALIGN_END, GTK_ALIGN_END, 0, 12, 12});
    // Done before this row is appended, and only marked rows go, so notices of downloads still
    // running stay in the stack.
    remove_finished_rows(stack);
    gtk_box_append(GTK_BOX(stack), row);
}

void DownloadNotice::show_progress(const std::string& text, std::function<void()> on_cancel) {
    // Null when the constructor found no overlay; the other widget pointers are then null too.
    if (!row_) return;
    gtk_label_set_text(label_, text.c_str());
    // Only the first `on_cancel` is stored. Later progress calls change the text and their
    // function is dropped, so it must stay right for the whole download.
    if (!g_object_get_data(G_OBJECT(cancel_), kCancelKey)) {
        g_object_set_data_full(G_OBJECT(cancel_), kCancelKey,
                               new std::function<void()>(std::move(on_cancel)),
                               [](gpointer f) { delete static_cast<std::function<void()>*>(f); });
    }
    gtk_widget_set_visible(cancel_, TRUE);
    gtk_widget_set_visible(close_, FALSE);
    gtk_widget_set_visible(row_.get(), TRUE);
}

void DownloadNotice::show_done(const std::string& text, const std::optional<std::string>& file,
                               bool may_open) {
    if (!row_) return;
    gtk_label_set_text(label_, text.c_str());
    // Setting null runs the destroy function, which frees the stored callback and whatever it
    // captured.
    g_object_set_data(G_OBJECT(cancel_), kCancelKey, nullptr);
    gtk_widget_set_visible(cancel_, FALSE);
    gtk_widget_set_visible(close_, TRUE);
    if (file) {
        // For /home/ana/clip.mp4 the folder button gets /home/ana, while the file button stays
        // hidden unless `may_open` is true.
        if (may_open) set_path(open_file_, *file);
        g_autofree char* folder = g_path_get_dirname(file->c_str());
        set_path(open_folder_, folder);
    }
    // The mark that remove_finished_rows looks for; until it is set, a new download leaves this
    // row in place.
    g_object_set_data(G_OBJECT(row_.get()), kDoneKey, GINT_TO_POINTER(1));
    gtk_widget_set_visible(row_.get(), TRUE);
}

}  // namespace zev::shell::gtk
