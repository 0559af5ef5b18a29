// When a page's own dialog (alert, confirm, prompt) offers to stop the page from showing
// more: after two others within a few seconds, or after several others within a few minutes
// (a page that shows one every few seconds, for as long as it is open).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

#include "core/gesture_pace.hpp"

namespace zev {

inline constexpr std::size_t kShortDialogBurst = 2;
inline constexpr PaceClock::duration kShortDialogWindow = std::chrono::seconds(5);
inline constexpr std::size_t kLongDialogBurst = 5;
inline constexpr PaceClock::duration kLongDialogWindow = std::chrono::minutes(2);

class DialogPace {
  public:
    // Counts a dialog shown now; true when it offers to stop the page's dialogs.
    bool offers_to_stop(PaceClock::time_point now);
    // A new document starts afresh.
    void clear() { shown_.clear(); }

  private:
    std::size_t shown_since(PaceClock::time_point since) const;
    std::deque<PaceClock::time_point> shown_;
};

}  // namespace zev
