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

// What a document's data may look like when only its first bytes are known: a spreadsheet is
// a zip or an OLE file, a CSV file plain text.
constexpr std::array<std::string_view, 4> kContainers = {
    "application/octet-stream",
    "application/zip",
    "application/x-ole-storage",
    "text/plain",
};

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view type) {
    for (std::string_view entry : list)
        if (entry == type) return true;
    return false;
}

// SVG is an image that carries scripts, and the desktop often opens it in a browser.
bool is_document(std::string_view type) {
    if (starts_with(type, "image/svg")) return false;
    return starts_with(type, "image/") || starts_with(type, "video/") ||
           starts_with(type, "audio/") || listed(kDocuments, type);
}

}  // namespace

bool opens_as_document(std::string_view by_name, std::string_view by_data, bool executable) {
    if (executable || !is_document(by_name)) return false;
    return is_document(by_data) || listed(kContainers, by_data);
}

}  // namespace zev
