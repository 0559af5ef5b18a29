#include "core/download_types.hpp"

#include <array>

namespace zev {

namespace {

constexpr std::array<std::string_view, 7> kDocuments = {
    "application/pdf",
    "text/plain",
    "text/csv",
    "text/tab-separated-values",
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/vnd.ms-excel",
};

// Of the image and audio kinds: PostScript is a program (EPS too), and a playlist is a list of
// addresses, `file:` ones among them, that the player goes and opens.
constexpr std::array<std::string_view, 16> kNeverOpened = {
    "application/postscript", "image/x-eps",           "image/eps",
    "application/eps",        "application/x-eps",     "audio/x-mpegurl",
    "audio/mpegurl",          "application/x-mpegurl", "application/vnd.apple.mpegurl",
    "audio/x-scpls",          "audio/scpls",           "application/xspf+xml",
    "audio/x-ms-asx",         "video/x-ms-asx",        "audio/x-ms-wax",
    "video/x-ms-wvx",
};

// The plain container whose first bytes a document of a kind shows.
struct Container {
    std::string_view document;
    std::string_view data;
};
constexpr std::array<Container, 5> kContainers = {{
    {"text/csv", "text/plain"},
    {"text/tab-separated-values", "text/plain"},
    {"application/vnd.oasis.opendocument.spreadsheet", "application/zip"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "application/zip"},
    {"application/vnd.ms-excel", "application/x-ole-storage"},
}};

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

template <typename List>
bool listed(const List& list, std::string_view type) {
    for (std::string_view entry : list)
        if (entry == type) return true;
    return false;
}

bool is_media(std::string_view type) {
    return starts_with(type, "image/") || starts_with(type, "video/") ||
           starts_with(type, "audio/");
}

// SVG is an image that carries scripts, and the desktop often opens it in a browser.
bool never_opened(std::string_view type) {
    return starts_with(type, "image/svg") || listed(kNeverOpened, type);
}

bool is_document(std::string_view type) {
    return !never_opened(type) && (is_media(type) || listed(kDocuments, type));
}

// Whether the first bytes are what the name says: the same type, one of the same family of
// media (a sound in a video container), the container of a text or a spreadsheet, or, for
// media and PDF, bytes that tell nothing.
bool agree(std::string_view by_name, std::string_view by_data) {
    if (by_name == by_data) return true;
    for (const Container& container : kContainers)
        if (container.document == by_name && container.data == by_data) return true;
    const bool binary = is_media(by_name) || by_name == "application/pdf";
    if (by_data == "application/octet-stream") return binary;
    if (starts_with(by_name, "image/")) return starts_with(by_data, "image/");
    return (starts_with(by_name, "audio/") || starts_with(by_name, "video/")) &&
           (starts_with(by_data, "audio/") || starts_with(by_data, "video/"));
}

}  // namespace

bool opens_as_document(std::string_view by_name, std::string_view by_data, bool executable) {
    if (executable || !is_document(by_name) || never_opened(by_data)) return false;
    return agree(by_name, by_data);
}

}  // namespace zev
