#include "core/gesture_pace.hpp"

namespace zev {

bool PaceLimit::admit(PaceClock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= window_)
        recent_.pop_front();
    if (recent_.size() >= burst_) return false;
    recent_.push_back(now);
    return true;
}

PaceVerdict GesturePolicy::decide(bool user_gesture, PaceClock::time_point now) {
    if (user_gesture || choice_ == OperatorChoice::allowed) return PaceVerdict::go;
    if (choice_ == OperatorChoice::blocked) return PaceVerdict::refuse;
    return pace_.admit(now) ? PaceVerdict::go : PaceVerdict::ask;
}

GesturePolicy window_policy() {
    return GesturePolicy(PaceLimit(3, std::chrono::seconds(5)));
}

GesturePolicy download_policy() {
    return GesturePolicy(PaceLimit(1, std::chrono::minutes(1)));
}

}  // namespace zev
