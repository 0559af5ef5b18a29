/*
 * Shows a passing box over a page and hides it again from a GLib timer. The box and its Notice are
 * made once per overlay and reused, so a later call finds them by key, shows the box and restarts
 * the timer.
 */
#include "shell/gtk/boxes/full_screen_notice.hpp"

#include <string>

#include "core/browser_texts.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kNoticeKey = "zev-full-screen-notice";
constexpr guint kShownMs = 3000;

// Lives as long as the box; freed with it.
struct Notice {
    GtkWidget* box;
    // Source id of the pending hide; 0 when none is waiting.
    guint timer = 0;
};

Notice* make_notice(GtkOverlay* overlay) {
    auto* notice = new Notice{gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)};
    GtkWidget* box = notice->box;
    gtk_widget_add_css_class(box, "osd");
    gtk_widget_add_css_class(box, "zev-box");
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_START);
    gtk_widget_set_margin_top(box, 24);
    gtk_widget_set_can_target(box, FALSE);
    gtk_widget_set_can_focus(box, FALSE);
    GtkWidget* label = gtk_label_new(std::string(kFullScreenNoticeText).c_str());
    gtk_widget_set_margin_start(label, 16);
    gtk_widget_set_margin_end(label, 16);
    gtk_widget_set_margin_top(label, 10);
    gtk_widget_set_margin_bottom(label, 10);
    gtk_box_append(GTK_BOX(box), label);
    g_object_set_data_full(G_OBJECT(box), kNoticeKey, notice, [](gpointer data) {
        auto* notice = static_cast<Notice*>(data);
        // A timer left running would fire with a freed Notice.
        if (notice->timer) g_source_remove(notice->timer);
        delete notice;
    });
    gtk_overlay_add_overlay(overlay, box);
    g_object_set_data(G_OBJECT(overlay), kNoticeKey, notice);
    return notice;
}

gboolean on_shown_long_enough(gpointer data) {
    auto* notice = static_cast<Notice*>(data);
    // Returning G_SOURCE_REMOVE ends the source, so its id is forgotten here; a later
    // g_source_remove must not get a dead id.
    notice->timer = 0;
    gtk_widget_set_visible(notice->box, FALSE);
    return G_SOURCE_REMOVE;
}

}  // namespace

void show_full_screen_notice(GtkOverlay* overlay) {
    auto* notice = static_cast<Notice*>(g_object_get_data(G_OBJECT(overlay), kNoticeKey));
    if (!notice) notice = make_notice(overlay);
    gtk_widget_set_visible(notice->box, TRUE);
    // Drops the earlier countdown: shown at 0 s and again at 2 s, the box hides at 5 s, not at 3
    // s.
    if (notice->timer) g_source_remove(notice->timer);
    notice->timer = g_timeout_add(kShownMs, on_shown_long_enough, notice);
}

}  // namespace zev::shell::gtk
