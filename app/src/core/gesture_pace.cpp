/*
 * Decides whether a page's action goes ahead, is refused or is put to the operator. The book finds
 * the host's policy, which weighs who started the action, the operator's choice and last the pace
 * limits. Limits remember when counted events happened, so times passed in must not go backwards.
 */
#include "core/gesture_pace.hpp"

#include <algorithm>

namespace zev {

PaceLimit::PaceLimit(std::vector<PaceRule> rules) : rules_(std::move(rules)) {
    for (const PaceRule& rule : rules_)
        longest_ = std::max(longest_, rule.window);
}

bool PaceLimit::fits(PaceClock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= longest_)
        recent_.pop_front();
    for (const PaceRule& rule : rules_) {
        // An event exactly one window old no longer counts: with 3 per 5 s and events at 0, 1 and
        // 2 s, one at 4 s fails and one at 5 s fits.
        const auto within = std::count_if(recent_.begin(), recent_.end(),
                                          [&](auto at) { return now - at < rule.window; });
        if (static_cast<std::size_t>(within) >= rule.burst) return false;
    }
    return true;
}

bool PaceLimit::admit(PaceClock::time_point now) {
    if (!fits(now)) return false;
    count(now);
    return true;
}

PaceVerdict GesturePolicy::decide(Initiative initiative, PaceClock::time_point now,
                                  PaceLimit* all) {
    // Tested before the block, so a fresh click still goes; neither case uses up the pace.
    if (initiative == Initiative::operator_input || choice_ == OperatorChoice::allowed)
        return PaceVerdict::go;
    if (choice_ == OperatorChoice::blocked) return PaceVerdict::refuse;
    if (initiative == Initiative::spent_input) return PaceVerdict::ask;
    // Both limits are tested before either counts, so an action held back by one costs nothing in
    // the other.
    if (!pace_.fits(now) || (all && !all->fits(now))) return PaceVerdict::ask;
    pace_.count(now);
    if (all) all->count(now);
    return PaceVerdict::go;
}

GesturePolicy window_policy() {
    return GesturePolicy(PaceLimit({kWindowBurst, kWindowLongRun}));
}

GesturePolicy download_policy() {
    return GesturePolicy(PaceLimit({kDownloadRule}));
}

GesturePolicy& PaceBook::of(const std::string& host) {
    auto found = by_host_.find(host);
    if (found == by_host_.end()) found = by_host_.emplace(host, policy_()).first;
    return found->second;
}

PaceVerdict PaceBook::decide(const std::string& host, Initiative initiative,
                             PaceClock::time_point now) {
    return of(host).decide(initiative, now, all_ ? &*all_ : nullptr);
}

PaceBook window_book() {
    return PaceBook(window_policy, PaceLimit({kAllWindowsBurst, kAllWindowsLongRun}));
}

PaceBook download_book() {
    return PaceBook(download_policy, std::nullopt);
}

std::string origin_host(std::string_view origin) {
    if (const auto scheme = origin.find("://"); scheme != std::string_view::npos)
        origin.remove_prefix(scheme + 3);
    origin = origin.substr(0, origin.find('/'));
    // An IPv6 host contains colons, so it ends at its bracket: "[::1]:8080" gives "[::1]".
    if (origin.starts_with('[')) return std::string(origin.substr(0, origin.find(']') + 1));
    return std::string(origin.substr(0, origin.find(':')));
}

}  // namespace zev
