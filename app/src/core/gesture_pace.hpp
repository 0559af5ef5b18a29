// What a server's page may do without a click or a key of the operator (open windows, start
// downloads): a few times at a measured pace; beyond that the operator decides, for the rest
// of the run.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace zev {

using PaceClock = std::chrono::steady_clock;

// At most `burst` events within any stretch of `window`.
class PaceLimit {
  public:
    PaceLimit(std::size_t burst, PaceClock::duration window) : burst_(burst), window_(window) {}
    // Counts the event when it fits, and says whether it did; a refused event is not counted.
    bool admit(PaceClock::time_point now);

  private:
    std::size_t burst_;
    PaceClock::duration window_;
    std::deque<PaceClock::time_point> recent_;
};

enum class OperatorChoice { undecided, allowed, blocked };

// go: do it now. refuse: do not, and ask nobody. ask: not now; the operator is asked.
enum class PaceVerdict { go, refuse, ask };

// One server's page actions of one kind.
class GesturePolicy {
  public:
    explicit GesturePolicy(PaceLimit pace) : pace_(pace) {}
    // An action the operator's own click or key started always goes.
    PaceVerdict decide(bool user_gesture, PaceClock::time_point now);
    void choose(OperatorChoice choice) { choice_ = choice; }
    OperatorChoice choice() const { return choice_; }

  private:
    PaceLimit pace_;
    OperatorChoice choice_ = OperatorChoice::undecided;
};

// Windows: three within five seconds. Downloads: one a minute.
GesturePolicy window_policy();
GesturePolicy download_policy();

}  // namespace zev
