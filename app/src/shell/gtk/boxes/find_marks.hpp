// Marks every match of the find bar's text in the page, the current one apart, and tells
// where the current match is among them. The marks are highlights of the page's document,
// coloured by a style sheet that the document adopts; the page's channel sets them, from a
// world of its own.
#pragma once

#include <webkit/webkit.h>

#include <string_view>

#include "shell/gtk/engine/page_channel.hpp"

namespace zev::shell::gtk {

// Gets the current match's number (from 1; 0 when the page's selection is on none) and the
// number of matches. Not called when `cancellable` is cancelled first.
using MarksCounted = void (*)(unsigned current, unsigned total, void* data);

// The page's channel operation that marks.
extern const PageOperation kMarkMatches;

// Marks the matches of `text` (case-insensitive, as the engine finds them); an empty text
// removes the marks.
void mark_matches(WebKitWebView* view, std::string_view text, GCancellable* cancellable,
                  MarksCounted counted, void* data);

}  // namespace zev::shell::gtk
