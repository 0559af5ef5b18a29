// Freed heap back to the kernel once the windows stop painting.
//
// Without a GPU the allocation policy (engine/render_policy.hpp) keeps large freed blocks in the
// heap so that a full-motion page does not fault in a new frame buffer every frame; the price is
// heap that stays with the process after the page stops. Here the heap is trimmed once the
// windows have stopped painting continuously (frames in quick succession: an animation, a scroll,
// a page loading) for a quiet period. Every such frame moves the trim further away, so a page in
// motion keeps its buffers; lone frames (a caret's blink, a clock's tick) neither arm nor delay
// it, and nothing is armed while the windows are idle.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

// Turns the trim on for this process (before the first window is created).
void trim_heap_when_idle();

// The window's painted frames count as painting; nothing happens when the trim is off.
void watch_painting(GtkWindow* window);

}  // namespace zev::shell::gtk
