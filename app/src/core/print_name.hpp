// The name of the PDF file that printing a page to a file writes: the page's title.
#pragma once

#include <string>
#include <string_view>

namespace zev {

// The title made a plain file name (slashes become "-", then as a download's name is made
// safe), with ".pdf" added; "página.pdf" for a page without a title.
std::string print_file_name(std::string_view title);

}  // namespace zev
