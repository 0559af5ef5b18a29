// What a window's page is doing now, in one record that every feature of the window keeps up
// to date and decides from: its load, the operator's answers it waits for, the operator leaving
// it, a page that stopped answering, a web process that ended.
#pragma once

#include <array>
#include <cstddef>

namespace zev {

// What the operator is being asked about the page.
enum class OperatorQuestion : unsigned char {
    page_dialog,     // the page's alert, confirm or prompt
    leave_question,  // the page's question before it is left
    login,           // the server's request for a user and a password
    app_question,    // a question of the app's own (a permission, the pace, ending a process)
};

// Where the page's top-level load is.
enum class LoadStep : unsigned char {
    none,
    waiting_for_server,  // started, nothing of the new document yet
    receiving,           // the new document arrived and is still loading
};

class PageActivity {
  public:
    // The loads: a new one starts (another one in its place starts over), its document
    // arrives, it finishes or fails.
    void load_started();
    void load_committed();
    void load_ended();

    // A question is put to the operator, and goes (answered or taken away). Questions of each
    // kind are counted: several may wait at once.
    void ask(OperatorQuestion question);
    void answered(OperatorQuestion question);

    // The operator asked to leave the page (another address, a reload, closing the window);
    // the request went on or was dropped.
    void leaving_started();
    void leaving_ended();

    // The page stopped answering the app, and answers again.
    void stopped_answering();
    void answers_again();

    // The page's web process ended; the next load starts another one. A page that had
    // stopped answering stays so until another document arrives.
    void process_ended();

    LoadStep load() const { return load_; }
    bool waits_for_operator() const;
    bool waits_for(OperatorQuestion question) const;
    // A dialog of the page holds the scripts of every page of its web process.
    bool holds_scripts() const;
    bool leaving() const { return leaving_; }
    bool stuck() const { return stuck_; }
    bool ended() const { return ended_; }

    // Whether the server's silence counts now: a load waits for the server's answer, and
    // nobody waits for the operator (a login, say, is the operator's time, not the server's).
    bool server_silence_counts() const;
    // Whether the page's silence to the app's questions means that it is stuck: not while the
    // operator is asked, not while the operator is leaving it (that has its own limit), not
    // once it has ended.
    bool page_silence_counts() const;
    // Whether a page that does not answer the operator's request to leave it waits for the
    // operator: its own question before it is left is out. Any other dialog (a loop of
    // alerts) is the page not answering.
    bool leaving_waits_for_operator() const;
    // Whether the page may open windows or start downloads of its own now: not while the
    // operator leaves it, nor once it has ended.
    bool may_start_more() const;
    // Whether the page may be loaded again by itself after its process ended: not one that had
    // stopped answering (it would only do so again), nor one the operator is leaving (the
    // operator's request goes on instead).
    bool may_reload_by_itself() const;

  private:
    static constexpr std::size_t kKinds = 4;
    std::array<unsigned, kKinds> questions_{};
    LoadStep load_ = LoadStep::none;
    bool leaving_ = false;
    bool stuck_ = false;
    bool ended_ = false;
};

}  // namespace zev
