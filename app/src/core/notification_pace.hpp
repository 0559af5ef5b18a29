// How many desktop notifications a server's pages may show: a few within a short stretch;
// the rest of a burst is dropped, and the first one dropped is replaced by one notice of the
// app's own, so that the operator knows that some were not shown.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "core/gesture_pace.hpp"

namespace zev {

inline constexpr std::size_t kNotificationBurst = 5;
inline constexpr PaceClock::duration kNotificationWindow = std::chrono::seconds(10);

enum class NotificationVerdict { show, notice, drop };

class NotificationPace {
  public:
    // show: the page's notification goes to the desktop. notice: it does not, and the app
    // shows notification_dropped_text instead. drop: nothing is shown.
    NotificationVerdict decide(std::string_view server, PaceClock::time_point now);

  private:
    struct Server {
        PaceLimit pace{kNotificationBurst, kNotificationWindow};
        bool dropping = false;
    };
    std::map<std::string, Server, std::less<>> servers_;
};

// The body of the app's notice for a server whose notifications were dropped.
std::string_view notification_dropped_text();

}  // namespace zev
