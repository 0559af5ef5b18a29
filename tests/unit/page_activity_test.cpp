#include "core/page_activity.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

using Q = OperatorQuestion;

TEST(PageActivity, TheServersSilenceCountsOnlyWhileALoadWaitsForItAndNobodyIsAsked) {
    PageActivity page;
    EXPECT_FALSE(page.server_silence_counts());  // nothing loads
    page.load_started();
    EXPECT_TRUE(page.server_silence_counts());
    // The server asked for a login: from now on the operator is the one who is waited for.
    page.ask(Q::login);
    EXPECT_TRUE(page.waits_for(Q::login));
    EXPECT_FALSE(page.server_silence_counts());
    page.answered(Q::login);
    EXPECT_TRUE(page.server_silence_counts());
    page.load_committed();
    EXPECT_EQ(page.load(), LoadStep::receiving);
    EXPECT_FALSE(page.server_silence_counts());
    page.load_ended();
    EXPECT_EQ(page.load(), LoadStep::none);
    // Another load in the place of one that waits starts over.
    page.load_started();
    page.load_started();
    EXPECT_EQ(page.load(), LoadStep::waiting_for_server);
    page.process_ended();
    EXPECT_FALSE(page.server_silence_counts());
}

TEST(PageActivity, QuestionsAreCountedAndEachGoesOnce) {
    PageActivity page;
    for (Q question : {Q::page_dialog, Q::leave_question, Q::login, Q::app_question}) {
        page.ask(question);
        EXPECT_TRUE(page.waits_for_operator());
        page.answered(question);
        EXPECT_FALSE(page.waits_for_operator());
    }
    // Two questions of the app at once: the first answer leaves the second waiting.
    page.ask(Q::app_question);
    page.ask(Q::app_question);
    page.answered(Q::app_question);
    EXPECT_TRUE(page.waits_for(Q::app_question));
    page.answered(Q::app_question);
    page.answered(Q::app_question);  // a question that goes twice is not counted below none
    page.ask(Q::login);
    EXPECT_FALSE(page.waits_for(Q::app_question));
    EXPECT_TRUE(page.waits_for_operator());
}

TEST(PageActivity, OnlyThePagesDialogsHoldItsScripts) {
    const struct {
        Q question;
        bool holds_scripts;
        bool leaving_waits;
    } cases[] = {
        {Q::page_dialog, true, false},
        {Q::leave_question, true, true},
        {Q::login, false, false},
        {Q::app_question, false, false},
    };
    for (const auto& c : cases) {
        PageActivity page;
        page.leaving_started();
        page.ask(c.question);
        EXPECT_EQ(page.holds_scripts(), c.holds_scripts) << static_cast<int>(c.question);
        // A loop of alerts while the operator leaves is the page not answering.
        EXPECT_EQ(page.leaving_waits_for_operator(), c.leaving_waits)
            << static_cast<int>(c.question);
    }
}

TEST(PageActivity, APageIsTakenForStuckOnlyWhenNothingElseExplainsItsSilence) {
    PageActivity page;
    EXPECT_TRUE(page.page_silence_counts());
    page.ask(Q::page_dialog);
    EXPECT_FALSE(page.page_silence_counts());
    page.answered(Q::page_dialog);
    page.leaving_started();
    EXPECT_FALSE(page.page_silence_counts());
    page.leaving_ended();
    EXPECT_TRUE(page.page_silence_counts());
    page.stopped_answering();
    EXPECT_TRUE(page.stuck());
    page.answers_again();
    EXPECT_FALSE(page.stuck());
    // A new document is no stuck page any more.
    page.stopped_answering();
    page.load_committed();
    EXPECT_FALSE(page.stuck());
    page.process_ended();
    EXPECT_FALSE(page.page_silence_counts());
    page.load_started();  // a new process
    EXPECT_FALSE(page.ended());
    EXPECT_TRUE(page.page_silence_counts());
}

TEST(PageActivity, AnEndedPageIsReloadedByItselfOnlyWhenNothingExplainsItsEnd) {
    PageActivity page;
    page.process_ended();
    EXPECT_TRUE(page.may_reload_by_itself());
    // A page that had stopped answering stays so through its end: it would do so again.
    page.load_started();
    page.stopped_answering();
    page.process_ended();
    EXPECT_TRUE(page.stuck());
    EXPECT_FALSE(page.may_reload_by_itself());
    page.load_started();
    page.load_committed();
    EXPECT_TRUE(page.may_reload_by_itself());
    // The operator's request to leave goes on instead.
    page.leaving_started();
    page.process_ended();
    EXPECT_FALSE(page.may_reload_by_itself());
}

TEST(PageActivity, APageStartsNoMoreWhileItIsLeftOrOnceItHasEnded) {
    PageActivity page;
    EXPECT_TRUE(page.may_start_more());
    page.ask(Q::page_dialog);
    EXPECT_TRUE(page.may_start_more());
    page.leaving_started();
    EXPECT_FALSE(page.may_start_more());
    page.leaving_ended();
    EXPECT_TRUE(page.may_start_more());
    page.process_ended();
    EXPECT_FALSE(page.may_start_more());
}

}  // namespace
}  // namespace zev
