/*
 * Shows the view's zoom in a box that hides itself when its timer runs out. The box and its
 * Indicator are made once per overlay and found again by key; a call stores the reset callback,
 * reads the zoom from the view and restarts the timer. The button calls whatever reset was stored
 * last.
 */
#include "shell/gtk/boxes/zoom_indicator.hpp"

#include <gtk/gtk.h>

#include <string>

#include "core/browser_texts.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kIndicatorKey = "zev-zoom-indicator";
constexpr guint kShownMs = 2500;

// Lives as long as the box's widgets; freed with the box.
struct Indicator {
    // Held without a reference of its own.
    WebKitWebView* view;  // beside the box, in the same overlay
    GtkWidget* box;
    GtkLabel* label;
    // Null until show_zoom_indicator sets it, right after the Indicator is made.
    void (*reset)(WebKitWebView*);
    guint timer = 0;
};

void hide_later(Indicator* indicator) {
    // Repeated zoom keys keep the box up: the hide is counted from the last one.
    if (indicator->timer) g_source_remove(indicator->timer);
    indicator->timer = g_timeout_add(
        kShownMs,
        [](gpointer data) -> gboolean {
            auto* indicator = static_cast<Indicator*>(data);
            // The source ends with this call, so its id must not be removed later.
            indicator->timer = 0;
            gtk_widget_set_visible(indicator->box, FALSE);
            return G_SOURCE_REMOVE;
        },
        indicator);
}

Indicator* make_indicator(GtkOverlay* overlay, WebKitWebView* view) {
    auto* indicator =
        new Indicator{view, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10), nullptr, nullptr};
    GtkWidget* box = indicator->box;
    gtk_widget_add_css_class(box, "osd");
    gtk_widget_add_css_class(box, "zev-box");
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_END);
    gtk_widget_set_margin_bottom(box, 24);
    indicator->label = GTK_LABEL(gtk_label_new(nullptr));
    // Room for six characters keeps the box from changing width between texts such as "90 %" and
    // "110 %".
    gtk_label_set_width_chars(indicator->label, 6);
    gtk_widget_set_margin_start(GTK_WIDGET(indicator->label), 8);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(indicator->label));
    GtkWidget* reset = gtk_button_new_with_label(std::string(kZoomResetText).c_str());
    g_signal_connect(reset, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                         auto* indicator = static_cast<Indicator*>(data);
                         indicator->reset(indicator->view);
                     }),
                     indicator);
    gtk_box_append(GTK_BOX(box), reset);
    g_object_set_data_full(G_OBJECT(box), kIndicatorKey, indicator, [](gpointer data) {
        auto* indicator = static_cast<Indicator*>(data);
        // A pending timer would otherwise write to the deleted Indicator.
        if (indicator->timer) g_source_remove(indicator->timer);
        delete indicator;
    });
    gtk_overlay_add_overlay(overlay, box);
    g_object_set_data(G_OBJECT(overlay), kIndicatorKey, indicator);
    return indicator;
}

}  // namespace

void show_zoom_indicator(WebKitWebView* view, void (*reset)(WebKitWebView* view)) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    if (!parent || !GTK_IS_OVERLAY(parent)) return;
    auto* indicator = static_cast<Indicator*>(g_object_get_data(G_OBJECT(parent), kIndicatorKey));
    if (!indicator) indicator = make_indicator(GTK_OVERLAY(parent), view);
    indicator->reset = reset;
    // The zoom is read here, so a new level has to be set on the view before the call.
    gtk_label_set_text(indicator->label,
                       zoom_percent_text(webkit_web_view_get_zoom_level(view)).c_str());
    gtk_widget_set_visible(indicator->box, TRUE);
    hide_later(indicator);
}

}  // namespace zev::shell::gtk
