/*
 * Keeps the times of shown dialogs, oldest first, and judges each new one by those before it.
 */
#include "core/dialog_pace.hpp"

#include <algorithm>

namespace zev {

std::size_t DialogPace::shown_since(PaceClock::time_point since) const {
    return static_cast<std::size_t>(
        std::count_if(shown_.begin(), shown_.end(), [&](auto at) { return at > since; }));
}

bool DialogPace::offers_to_stop(PaceClock::time_point now) {
    while (!shown_.empty() && now - shown_.front() > kLongDialogWindow)
        shown_.pop_front();
    // Counted before the push: the third dialog within five seconds is the first to offer.
    const bool offer = shown_since(now - kShortDialogWindow) >= kShortDialogBurst ||
                       shown_.size() >= kLongDialogBurst;
    shown_.push_back(now);
    return offer;
}

}  // namespace zev
