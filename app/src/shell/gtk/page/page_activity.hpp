// The record of what a view's page is doing now (core/page_activity.hpp), one per view: the
// view's loads and the end of its web process keep it up to date by themselves, the window's
// features note the rest (their questions, the leaving, a page that stopped answering) and
// decide from it.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>

#include "core/page_activity.hpp"

namespace zev::shell::gtk {

// Gives the view its record; before every feature that reads it, so that a load's signals
// reach the record first.
void keep_page_activity(WebKitWebView* view);

// The view's record (an empty one for a view without).
const PageActivity& page_activity(WebKitWebView* view);

// Changes the view's record, if it has one.
void change_page_activity(WebKitWebView* view, const std::function<void(PageActivity&)>& change);

// The operator is asked `question` about the view's page for as long as `shown` (the question's
// widget) is on the window: from now until it is taken off or destroyed. Returns `shown`.
GtkWidget* note_question(WebKitWebView* view, GtkWidget* shown, OperatorQuestion question);

}  // namespace zev::shell::gtk
