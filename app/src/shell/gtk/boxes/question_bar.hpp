// A question of the window's own over a page ("O servidor … quer …"), answered with
// "Permitir" or "Bloquear" (Esc blocks). The buttons take no click for the first half second
// after the question appears, so that a click meant for the page (a double click, say) cannot
// answer it; the keyboard answers at once.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>

namespace zev::shell::gtk {

using QuestionAnswer = std::function<void(bool allow)>;

// Shows the question at the top of the page; `on_answer` runs once, when a button is used,
// and the bar goes away. Returns the bar, which the overlay owns. The buttons read "Permitir"
// and "Bloquear" unless other texts are given; the first is the default (Enter, F6) unless
// `deny_by_default`.
GtkWidget* ask_question(GtkOverlay* overlay, const std::string& text, QuestionAnswer on_answer,
                        std::string_view allow = {}, std::string_view deny = {},
                        bool deny_by_default = false);

// A question that is still shown gets a new text.
void set_question_text(GtkWidget* bar, const std::string& text);

}  // namespace zev::shell::gtk
