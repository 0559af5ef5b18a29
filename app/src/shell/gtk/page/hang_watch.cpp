#include "shell/gtk/page/hang_watch.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "core/browser_texts.hpp"
#include "shell/gtk/boxes/overlay_stack.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/engine/page_channel.hpp"
#include "shell/gtk/page/page_activity.hpp"
#include "shell/gtk/page/shared_process.hpp"

namespace zev::shell::gtk {

namespace {

constexpr guint kPingSeconds = 2;
constexpr gint64 kStuckMicroseconds = 10'000'000;
constexpr const char* kWatchKey = "zev-hang-watch";

struct HangWatch {
    explicit HangWatch(WebKitWebView* v) : view(v) {}
    WebKitWebView* view;  // owns the watch
    guint timer = 0;
    bool asking = false;          // a question of the watch waits for the page's answer
    gint64 held_at = 0;           // last seen waiting for the operator, or being left
    gint64 patient_until = 0;     // after "Esperar"
    GtkWidget* notice = nullptr;  // weak
    // The window whose dialog holds the page has been brought forward for this question.
    bool pointed = false;

    ~HangWatch() {
        if (timer) g_source_remove(timer);
        if (notice)
            g_object_remove_weak_pointer(G_OBJECT(notice), reinterpret_cast<gpointer*>(&notice));
    }
};

HangWatch* watch_of(WebKitWebView* view) {
    return static_cast<HangWatch*>(g_object_get_data(G_OBJECT(view), kWatchKey));
}

void remove_notice(HangWatch& watch) {
    if (!watch.notice) return;
    if (GtkWidget* stack = gtk_widget_get_parent(watch.notice))
        gtk_box_remove(GTK_BOX(stack), watch.notice);
}

void answered(HangWatch& watch) {
    watch.asking = false;
    watch.pointed = false;
    remove_notice(watch);
    change_page_activity(watch.view, [](PageActivity& activity) { activity.answers_again(); });
}

// Through the page's channel, which the page's main thread answers: a script evaluated in the
// page would count as the operator's gesture.
void ask(HangWatch& watch) {
    watch.asking = true;
    // No answer is an answer too: the page has gone, or has another document by now. The view
    // owns the channel and the watch, so the request's answer comes while both are there.
    ask_page(watch.view, "ping", "null", [view = watch.view](JSCValue*) {
        if (HangWatch* asked = watch_of(view)) answered(*asked);
    });
}

// How long the page has left a question unanswered, 0 when none is out; the time it waited
// for the operator does not count.
gint64 unanswered_for(const HangWatch& watch, gint64 now) {
    const gint64 since = page_unanswered_since(watch.view);
    return since ? now - std::max(since, watch.held_at) : 0;
}

void end_and_reload(WebKitWebView* view) {
    end_web_process(view);
    webkit_web_view_reload(view);
}

// The pages of other windows that share the process would end with it: the operator decides,
// and the notice waits meanwhile.
void reload_now(GtkButton*, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    HangWatch* watch = watch_of(view);
    if (watch) remove_notice(*watch);
    const std::vector<WebKitWebView*> sharers = views_sharing_process(view);
    const auto on_answer = [held = GObjectPtr<WebKitWebView>::retain(view)](bool end) {
        if (end) {
            end_and_reload(held.get());
        } else if (HangWatch* asked = watch_of(held.get())) {
            asked->patient_until = g_get_monotonic_time() + kStuckMicroseconds;
        }
    };
    if (sharers.empty() || !ask_before_ending(view, sharers, on_answer)) {
        end_and_reload(view);
    } else if (watch) {
        watch->patient_until = G_MAXINT64;
    }
}

void wait_more(GtkButton*, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    if (HangWatch* watch = watch_of(view)) {
        watch->patient_until = g_get_monotonic_time() + kStuckMicroseconds;
        remove_notice(*watch);
    }
}

GtkWidget* notice_button(std::string_view text, GCallback on_click, WebKitWebView* view) {
    GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());
    gtk_widget_set_size_request(button, 110, -1);
    g_signal_connect_object(button, "clicked", on_click, view, GConnectFlags{});
    return button;
}

void show_notice(HangWatch& watch) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(watch.view));
    if (!parent || !GTK_IS_OVERLAY(parent)) return;
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_add_css_class(bar, "osd");
    gtk_widget_add_css_class(bar, "zev-box");
    gtk_widget_add_css_class(bar, "zev-not-responding");
    GtkWidget* label = gtk_label_new(std::string(kNotRespondingText).c_str());
    gtk_widget_set_margin_start(label, 12);
    gtk_widget_set_margin_end(label, 12);
    gtk_box_append(GTK_BOX(bar), label);
    gtk_box_append(GTK_BOX(bar), notice_button(kWaitText, G_CALLBACK(wait_more), watch.view));
    gtk_box_append(GTK_BOX(bar), notice_button(kReloadText, G_CALLBACK(reload_now), watch.view));
    gtk_box_append(GTK_BOX(overlay_stack(GTK_OVERLAY(parent), "zev-not-responding",
                                         {GTK_ALIGN_CENTER, GTK_ALIGN_START, 8})),
                   bar);
    watch.notice = bar;
    g_object_add_weak_pointer(G_OBJECT(bar), reinterpret_cast<gpointer*>(&watch.notice));
    change_page_activity(watch.view, [](PageActivity& activity) { activity.stopped_answering(); });
}

gboolean on_tick(gpointer data) {
    auto& watch = *static_cast<HangWatch*>(data);
    const gint64 now = g_get_monotonic_time();
    // A page while the operator is asked, or is leaving it, or that has ended, is not stuck.
    if (!page_activity(watch.view).page_silence_counts()) {
        watch.held_at = now;
        return G_SOURCE_CONTINUE;
    }
    if (!watch.asking) {
        ask(watch);
    } else if (unanswered_for(watch, now) >= kStuckMicroseconds && now >= watch.patient_until &&
               !watch.notice) {
        // A page held by a dialog of another window's page is not stuck: that window comes
        // forward instead, once.
        if (WebKitWebView* asking = sharer_waiting_for_operator(watch.view)) {
            if (!watch.pointed) bring_forward(asking);
            watch.pointed = true;
        } else {
            show_notice(watch);
        }
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void watch_for_hangs(WebKitWebView* view) {
    auto* watch = new HangWatch(view);
    g_object_set_data_full(G_OBJECT(view), kWatchKey, watch,
                           [](gpointer w) { delete static_cast<HangWatch*>(w); });
    watch->timer = g_timeout_add_seconds(kPingSeconds, on_tick, watch);
}

bool page_is_busy(WebKitWebView* view, gint64 microseconds) {
    HangWatch* watch = watch_of(view);
    if (!watch || page_activity(view).holds_scripts()) return false;
    if (!watch->asking) {
        ask(*watch);
        return false;
    }
    return unanswered_for(*watch, g_get_monotonic_time()) >= microseconds;
}

}  // namespace zev::shell::gtk
