#include "shell/gtk/app/heap_trim.hpp"

#include <malloc.h>

#include "shell/gtk/engine/render_policy.hpp"

namespace zev::shell::gtk {

namespace {

// Frames closer together than this are continuous painting: an animation, a scroll, a page
// that loads. A caret that blinks (every 0.6 s) or a clock that ticks paints lone frames.
constexpr gint64 kContinuousGap = 250'000;  // microseconds
// Longer than the pauses between the bursts of a page that animates now and then (a clock whose
// every tick is a short transition), so that it is not trimmed after every burst.
constexpr gint64 kQuietPeriod = 1'000'000;  // microseconds

struct HeapState {
    bool enabled = false;
    bool in_motion = false;
    gint64 last_frame = 0;       // monotonic microseconds
    gint64 last_continuous = 0;  // the last frame that came within kContinuousGap of another
    guint timer = 0;
};

HeapState& state() {
    static HeapState trim;
    return trim;
}

guint milliseconds(gint64 microseconds) {
    return microseconds <= 0 ? 0 : static_cast<guint>((microseconds + 999) / 1000);
}

gboolean on_quiet(gpointer) {
    HeapState& trim = state();
    const gint64 left = trim.last_continuous + kQuietPeriod - g_get_monotonic_time();
    // Painted again since the timer was armed: wait for the rest of the period.
    trim.timer = left > 0 ? g_timeout_add(milliseconds(left), on_quiet, nullptr) : 0;
    if (trim.timer) return G_SOURCE_REMOVE;
    trim.in_motion = false;
    apply_idle_allocation_policy();
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

void on_after_paint(GdkFrameClock*, gpointer) {
    HeapState& trim = state();
    const gint64 now = g_get_monotonic_time();
    const bool continuous = now - trim.last_frame < kContinuousGap;
    trim.last_frame = now;
    if (!continuous) return;
    trim.last_continuous = now;
    if (!trim.in_motion) {
        trim.in_motion = true;
        apply_allocation_policy();
    }
    if (!trim.timer) trim.timer = g_timeout_add(milliseconds(kQuietPeriod), on_quiet, nullptr);
}

void on_realize(GtkWidget* window, gpointer) {
    // A frame clock belongs to the window's surface, which lives until the window unrealizes.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    GdkFrameClock* clock = surface ? gdk_surface_get_frame_clock(surface) : nullptr;
    if (clock) g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), nullptr);
}

}  // namespace

void follow_painting_with_heap() {
    state().enabled = true;
    apply_idle_allocation_policy();
}

void watch_painting(GtkWindow* window) {
    if (!state().enabled) return;
    if (gtk_widget_get_realized(GTK_WIDGET(window))) on_realize(GTK_WIDGET(window), nullptr);
    g_signal_connect(window, "realize", G_CALLBACK(on_realize), nullptr);
}

}  // namespace zev::shell::gtk
