// The heap follows the windows' painting.
//
// Without a GPU, a page in motion hands this process a frame-sized buffer every frame, and the
// allocation policy (engine/render_policy.hpp) keeps freed buffers in the heap so that they are
// not faulted in again every frame; kept after the page stops, they are memory for nothing. So
// the policy holds only while the windows paint continuously, and once they stop the heap is
// trimmed and the idle policy returns freed buffers at once. Buffers that a lone frame takes
// from chunks the motion left free in the heap are not, so such a frame trims after itself. The
// schedule, frame by frame, is core/heap_schedule.hpp. Nothing is armed while the windows are
// idle.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

// Turns this on for the process (before the first window is created); it starts idle.
void follow_painting_with_heap();

// The window's painted frames count as painting; nothing happens when this is off.
void watch_painting(GtkWindow* window);

}  // namespace zev::shell::gtk
