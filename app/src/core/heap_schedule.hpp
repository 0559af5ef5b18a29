// When a process that paints frames gives its heap back: the schedule, without the heap.
//
// Frames closer together than `continuous_gap` are continuous painting (an animation, a scroll,
// a page loading); while it lasts the heap keeps freed frame buffers ("in motion"). Once there
// has been none for `quiet_period`, the heap is trimmed. A lone frame (a caret's blink, a
// clock's tick) neither starts motion nor delays that trim; out of motion it asks for a trim at
// once, after the frame: the heap's free frame-sized chunks are reused before any threshold is
// looked at, so the frame's buffers come from them and are dirty again when it has been drawn.
// Nothing is due while nothing paints.
#pragma once

#include <chrono>
#include <optional>

namespace zev {

using HeapClock = std::chrono::steady_clock;

struct HeapTimes {
    HeapClock::duration continuous_gap = std::chrono::milliseconds(250);
    HeapClock::duration quiet_period = std::chrono::seconds(1);
};

class HeapSchedule {
  public:
    explicit HeapSchedule(HeapTimes times = {}) : times_(times) {}

    struct FrameAnswer {
        bool motion_starts = false;  // keep freed buffers from now on
        HeapClock::time_point due;   // a check is due then at the latest
    };
    // A frame was painted at `now`.
    FrameAnswer on_frame(HeapClock::time_point now);

    // The check that the last answer asked for, at `now`: trim (and motion ends), or nullopt and
    // check again at the time returned.
    struct CheckAnswer {
        bool trim = false;
        HeapClock::time_point again;  // when !trim
    };
    CheckAnswer on_check(HeapClock::time_point now);

    bool in_motion() const { return in_motion_; }

  private:
    HeapTimes times_;
    bool in_motion_ = false;
    std::optional<HeapClock::time_point> last_frame_;
    HeapClock::time_point last_continuous_{};
};

}  // namespace zev
