#include "core/page_activity.hpp"

namespace zev {

namespace {

std::size_t index(OperatorQuestion question) {
    return static_cast<std::size_t>(question);
}

}  // namespace

void PageActivity::load_started() {
    load_ = LoadStep::waiting_for_server;
    ended_ = false;
}

void PageActivity::load_committed() {
    load_ = LoadStep::receiving;
    // A new document: whatever the old one did not answer is gone with it.
    stuck_ = false;
}

void PageActivity::load_ended() {
    load_ = LoadStep::none;
}

void PageActivity::ask(OperatorQuestion question) {
    ++questions_[index(question)];
}

void PageActivity::answered(OperatorQuestion question) {
    unsigned& waiting = questions_[index(question)];
    if (waiting > 0) --waiting;
}

void PageActivity::leaving_started() {
    leaving_ = true;
}

void PageActivity::leaving_ended() {
    leaving_ = false;
}

void PageActivity::stopped_answering() {
    stuck_ = true;
}

void PageActivity::answers_again() {
    stuck_ = false;
}

void PageActivity::process_ended() {
    // Whether it had stopped answering stays known until the next document.
    ended_ = true;
    load_ = LoadStep::none;
}

bool PageActivity::waits_for_operator() const {
    for (unsigned waiting : questions_)
        if (waiting > 0) return true;
    return false;
}

bool PageActivity::waits_for(OperatorQuestion question) const {
    return questions_[index(question)] > 0;
}

bool PageActivity::holds_scripts() const {
    return waits_for(OperatorQuestion::page_dialog) || waits_for(OperatorQuestion::leave_question);
}

bool PageActivity::server_silence_counts() const {
    return load_ == LoadStep::waiting_for_server && !waits_for_operator() && !ended_;
}

bool PageActivity::page_silence_counts() const {
    return !waits_for_operator() && !leaving_ && !ended_;
}

bool PageActivity::leaving_waits_for_operator() const {
    return waits_for(OperatorQuestion::leave_question);
}

bool PageActivity::may_start_more() const {
    return !leaving_ && !ended_;
}

bool PageActivity::may_reload_by_itself() const {
    return !stuck_ && !leaving_;
}

}  // namespace zev
