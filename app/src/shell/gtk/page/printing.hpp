// Printing a page (Ctrl+P, or the page's window.print()): the print dialog opens with "print
// to file" aimed at the user's documents folder, under the page's title, never at the
// process's working folder.
#pragma once

#include <webkit/webkit.h>

namespace zev::shell::gtk {

// Gives the page's own print requests the same settings.
void install_printing(WebKitWebView* view);

// Opens the print dialog for the page, over its window.
void print_page(WebKitWebView* view);

}  // namespace zev::shell::gtk
