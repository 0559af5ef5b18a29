#include "shell/gtk/app/heap_trim.hpp"

#include <malloc.h>

#include <algorithm>

#include "shell/gtk/engine/render_policy.hpp"

namespace zev::shell::gtk {

namespace {

// Frames closer together than this are continuous painting: an animation, a scroll, a page
// that loads. A caret that blinks (every 0.6 s) or a clock that ticks paints lone frames.
constexpr gint64 kContinuousGap = 250'000;  // microseconds
// Longer than the pauses between the bursts of a page that animates now and then (a clock whose
// every tick is a short transition), so that it is not trimmed after every burst.
constexpr gint64 kQuietPeriod = 1'000'000;  // microseconds
// A lone frame may still leave a frame's buffer in a hole of the heap; it is given back too, but
// no sooner than this after the last trim, so that a page that paints now and then is trimmed
// rarely.
constexpr gint64 kLoneFrameTrimInterval = 10'000'000;  // microseconds

struct HeapState {
    bool enabled = false;
    bool in_motion = false;
    gint64 last_frame = 0;       // monotonic microseconds
    gint64 last_continuous = 0;  // the last frame that came within kContinuousGap of another
    gint64 last_trim = 0;
    gint64 due = 0;  // of the timer
    guint timer = 0;
};

HeapState& state() {
    static HeapState heap;
    return heap;
}

gboolean on_due(gpointer);

// Arms the trim for `due`, or for sooner when it is armed for later already.
void arm(gint64 due) {
    HeapState& heap = state();
    if (heap.timer && heap.due <= due) return;
    if (heap.timer) g_source_remove(heap.timer);
    const gint64 left = std::max<gint64>(due - g_get_monotonic_time(), 0);
    heap.due = due;
    heap.timer = g_timeout_add(static_cast<guint>((left + 999) / 1000), on_due, nullptr);
}

gboolean on_due(gpointer) {
    HeapState& heap = state();
    heap.timer = 0;
    const gint64 now = g_get_monotonic_time();
    if (heap.in_motion && now < heap.last_continuous + kQuietPeriod) {
        arm(heap.last_continuous + kQuietPeriod);  // still painting: wait for the quiet
        return G_SOURCE_REMOVE;
    }
    heap.in_motion = false;
    apply_idle_allocation_policy();
    malloc_trim(0);
    heap.last_trim = now;
    return G_SOURCE_REMOVE;
}

void on_after_paint(GdkFrameClock*, gpointer) {
    HeapState& heap = state();
    const gint64 now = g_get_monotonic_time();
    const bool continuous = now - heap.last_frame < kContinuousGap;
    heap.last_frame = now;
    if (!continuous) {
        arm(std::max(now + kQuietPeriod, heap.last_trim + kLoneFrameTrimInterval));
        return;
    }
    heap.last_continuous = now;
    if (!heap.in_motion) {
        heap.in_motion = true;
        apply_allocation_policy();
    }
    arm(now + kQuietPeriod);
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
