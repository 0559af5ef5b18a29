/*
 * Builds the file name by replacing slashes, shortening, passing the result through
 * safe_download_name and adding the extension last, so that the cut cannot remove it.
 */
#include "core/print_name.hpp"

#include "core/download_name.hpp"

namespace zev {

namespace {

constexpr std::string_view kUntitled = "página";
constexpr std::string_view kExtension = ".pdf";

bool blank(std::string_view text) {
    // Dots count as blank, so a title of "..." is treated as untitled.
    return text.find_first_not_of(" \t\r\n.") == std::string_view::npos;
}

}  // namespace

std::string print_file_name(std::string_view title) {
    if (blank(title)) return std::string(kUntitled) + std::string(kExtension);
    std::string name(title);
    for (char& c : name)
        if (c == '/' || c == '\\') c = '-';
    // Room for the extension within the longest name that downloads get.
    name = safe_download_name(name.substr(0, 190));
    // The size test keeps the subtraction from wrapping. The comparison is case-sensitive: "a.pdf"
    // stays, "a.PDF" becomes "a.PDF.pdf".
    if (name.size() < kExtension.size() ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
        name += kExtension;
    return name;
}

}  // namespace zev
