// What a server's page may do without a click or a key of the operator (open windows, start
// downloads): a few times at a measured pace; beyond that the operator decides, for the rest
// of the run.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

using PaceClock = std::chrono::steady_clock;

// At most `burst` events within any stretch of `window`.
struct PaceRule {
    std::size_t burst;
    PaceClock::duration window;
};

// Windows without a click: three within five seconds, and ten within ten minutes.
inline constexpr PaceRule kWindowBurst{3, std::chrono::seconds(5)};
inline constexpr PaceRule kWindowLongRun{10, std::chrono::minutes(10)};
// Windows without a click of every server together. Each name of a machine (127.0.0.2,
// localhost, an alias) is a server of its own, so this bound is what holds a tree of pages on
// many names; twice one server's budget, which two servers flooding at once already meet.
inline constexpr PaceRule kAllWindowsBurst{6, std::chrono::seconds(5)};
inline constexpr PaceRule kAllWindowsLongRun{20, std::chrono::minutes(10)};
// Downloads without a click: one a minute.
inline constexpr PaceRule kDownloadRule{1, std::chrono::minutes(1)};

// Events that keep every one of its rules.
class PaceLimit {
  public:
    explicit PaceLimit(std::vector<PaceRule> rules);
    PaceLimit(std::size_t burst, PaceClock::duration window) : PaceLimit({{burst, window}}) {}
    // Counts the event when it fits, and says whether it did; a refused event is not counted.
    bool admit(PaceClock::time_point now);
    // Whether an event now would keep every rule; `count` then counts it.
    bool fits(PaceClock::time_point now);
    void count(PaceClock::time_point now) { recent_.push_back(now); }

  private:
    std::vector<PaceRule> rules_;
    PaceClock::duration longest_{};
    std::deque<PaceClock::time_point> recent_;
};

enum class OperatorChoice { undecided, allowed, blocked };

// go: do it now. refuse: do not, and ask nobody. ask: not now; the operator is asked.
enum class PaceVerdict { go, refuse, ask };

// Who started an action: the operator's click or key, which had started nothing of that kind
// yet; a click or key that has already started one (a loop, a promise or a timer of the same
// handler); or the page on its own.
enum class Initiative { operator_input, spent_input, page };

// One server's page actions of one kind.
class GesturePolicy {
  public:
    explicit GesturePolicy(PaceLimit pace) : pace_(std::move(pace)) {}
    // The first action of an operator's click or key always goes; further ones of the same
    // input go only when the operator allowed them. The page's own go at the pace, and within
    // `all` (shared with other servers) when there is one.
    PaceVerdict decide(Initiative initiative, PaceClock::time_point now, PaceLimit* all = nullptr);
    PaceVerdict decide(bool by_operator, PaceClock::time_point now) {
        return decide(by_operator ? Initiative::operator_input : Initiative::page, now);
    }
    void choose(OperatorChoice choice) { choice_ = choice; }
    OperatorChoice choice() const { return choice_; }

  private:
    PaceLimit pace_;
    OperatorChoice choice_ = OperatorChoice::undecided;
};

GesturePolicy window_policy();
GesturePolicy download_policy();

// Every server's actions of one kind, by host: each host at its own pace, and the actions of
// all of them without a click within an optional bound of their own.
class PaceBook {
  public:
    PaceBook(GesturePolicy (*policy)(), std::optional<PaceLimit> all)
        : policy_(policy), all_(std::move(all)) {}
    PaceVerdict decide(const std::string& host, Initiative initiative, PaceClock::time_point now);
    void choose(const std::string& host, OperatorChoice choice) { of(host).choose(choice); }

  private:
    GesturePolicy& of(const std::string& host);

    GesturePolicy (*policy_)();
    std::optional<PaceLimit> all_;
    std::map<std::string, GesturePolicy> by_host_;
};

// Windows: each server's pace, and all servers' together. Downloads: each server's pace.
PaceBook window_book();
PaceBook download_book();

// The host that a page's origin ("http://10.0.0.5:8080") names ("10.0.0.5"): the pace is the
// machine's, whichever of its ports the page came from.
std::string origin_host(std::string_view origin);

}  // namespace zev
