/*
 * Keeps a separate pace for each server and answers a run of refusals with one notice, then
 * silence, until a notification is admitted again.
 */
#include "core/notification_pace.hpp"

namespace zev {

NotificationVerdict NotificationPace::decide(std::string_view server, PaceClock::time_point now) {
    auto found = servers_.find(server);
    if (found == servers_.end()) found = servers_.emplace(std::string(server), Server{}).first;
    Server& state = found->second;
    if (state.pace.admit(now)) {
        // Ends the run, so the next refusal gives a notice again.
        state.dropping = false;
        return NotificationVerdict::show;
    }
    if (state.dropping) return NotificationVerdict::drop;
    state.dropping = true;
    return NotificationVerdict::notice;
}

std::string_view notification_dropped_text() {
    return "Avisos demais deste servidor: alguns não foram mostrados.";
}

}  // namespace zev
