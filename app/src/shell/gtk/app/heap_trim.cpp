/*
 * Keeps the process's allocation policy in step with painting and trims the heap once painting
 * stops. Painted frames feed one schedule shared by the windows, which answers whether motion
 * starts and when to check next. A one-shot timer makes that check, then either arms another or
 * applies the idle policy and trims. follow_painting_with_heap must run first, since
 * watch_painting connects nothing until then.
 */
#include "shell/gtk/app/heap_trim.hpp"

#include <malloc.h>

#include <chrono>

#include "core/heap_schedule.hpp"
#include "shell/gtk/engine/render_policy.hpp"

namespace zev::shell::gtk {

namespace {

struct HeapState {
    bool enabled = false;
    HeapSchedule schedule;
    HeapClock::time_point due{};  // of the timer
    guint timer = 0;
};

HeapState& state() {
    static HeapState heap;
    return heap;
}

gboolean on_due(gpointer);

// Arms the check for `due`, or for sooner when it is armed for later already.
void arm(HeapClock::time_point due) {
    HeapState& heap = state();
    // An earlier check is kept: with one armed for 500 ms, a frame asking for 800 ms changes
    // nothing, as on_check can ask for another round.
    if (heap.timer && heap.due <= due) return;
    if (heap.timer) g_source_remove(heap.timer);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - HeapClock::now());
    heap.due = due;
    heap.timer =
        g_timeout_add(static_cast<guint>(std::max<long long>(left.count(), 0)), on_due, nullptr);
}

gboolean on_due(gpointer) {
    HeapState& heap = state();
    // Cleared before arm can run: this source ends on return, and a stale id would make arm keep
    // or remove a dead timer.
    heap.timer = 0;
    const HeapSchedule::CheckAnswer answer = heap.schedule.on_check(HeapClock::now());
    if (!answer.trim) {
        arm(answer.again);
        return G_SOURCE_REMOVE;
    }
    apply_idle_allocation_policy();
    malloc_trim(0);
    return G_SOURCE_REMOVE;
}

void on_after_paint(GdkFrameClock*, gpointer) {
    const HeapSchedule::FrameAnswer answer = state().schedule.on_frame(HeapClock::now());
    if (answer.motion_starts) apply_allocation_policy();
    arm(answer.due);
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
