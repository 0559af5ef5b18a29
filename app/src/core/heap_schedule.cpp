#include "core/heap_schedule.hpp"

namespace zev {

HeapSchedule::FrameAnswer HeapSchedule::on_frame(HeapClock::time_point now) {
    const bool continuous = last_frame_ && now - *last_frame_ < times_.continuous_gap;
    last_frame_ = now;
    if (!continuous) return {false, in_motion_ ? now + times_.quiet_period : now};
    last_continuous_ = now;
    const bool starts = !in_motion_;
    in_motion_ = true;
    return {starts, now + times_.quiet_period};
}

HeapSchedule::CheckAnswer HeapSchedule::on_check(HeapClock::time_point now) {
    if (in_motion_ && now < last_continuous_ + times_.quiet_period)
        return {false, last_continuous_ + times_.quiet_period};
    in_motion_ = false;
    return {true, {}};
}

}  // namespace zev
