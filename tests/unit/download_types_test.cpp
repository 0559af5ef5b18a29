/*
 * Checks whether a downloaded file may be offered for opening, given the type its name suggests,
 * the type its data shows and its executable bit. The first table holds combinations that are
 * offered, the second those that are refused for one of the three reasons.
 */
#include "core/download_types.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

// One row: the three inputs and the answer expected for them.
struct TypeCase {
    const char* by_name;
    const char* by_data;
    bool executable;
    bool opens;
};

TEST(OpensAsDocument, OffersDocumentsWhoseNameAndDataAgree) {
    // The two types may differ when the data type is the container or the general form of the
    // named one: spreadsheets are ZIP or OLE files and CSV is plain text. Data known only as
    // application/octet-stream does not rule out a JPEG name.
    const TypeCase cases[] = {
        {"application/pdf", "application/pdf", false, true},
        {"image/png", "image/png", false, true},
        {"image/jpeg", "application/octet-stream", false, true},
        {"text/csv", "text/plain", false, true},
        {"text/plain", "text/plain", false, true},
        {"video/mp4", "video/mp4", false, true},
        {"audio/mpeg", "audio/mpeg", false, true},
        {"application/vnd.oasis.opendocument.spreadsheet", "application/zip", false, true},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "application/zip",
         false, true},
        {"application/vnd.ms-excel", "application/x-ole-storage", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opens_as_document(c.by_name, c.by_data, c.executable), c.opens)
            << c.by_name << " / " << c.by_data;
}

TEST(OpensAsDocument, NeverOffersWhatRuns) {
    // The same value can pass on one side and fail on the other: application/octet-stream is
    // refused as the type of the name, and text/plain data does not help a name that says Python
    // or JavaScript.
    const TypeCase cases[] = {
        // By the name.
        {"application/x-executable", "application/x-executable", false, false},
        {"application/x-sharedlib", "application/x-sharedlib", false, false},
        {"application/x-shellscript", "application/x-shellscript", false, false},
        {"application/x-desktop", "application/x-desktop", false, false},
        {"application/x-ms-dos-executable", "application/x-ms-dos-executable", false, false},
        {"text/html", "text/html", false, false},
        {"image/svg+xml", "image/svg+xml", false, false},
        {"application/x-python", "text/plain", false, false},
        {"application/javascript", "text/plain", false, false},
        {"application/octet-stream", "application/octet-stream", false, false},
        {"application/x-zerosize", "application/x-zerosize", false, false},
        // A document's name on data of another kind: HTML as "relatorio.pdf", a program, a
        // script or a desktop entry as "escala.txt".
        {"application/pdf", "text/html", false, false},
        {"application/pdf", "application/x-executable", false, false},
        {"text/plain", "application/x-shellscript", false, false},
        {"text/plain", "application/x-desktop", false, false},
        {"image/png", "image/svg+xml", false, false},
        // A document with the executable bit.
        {"application/pdf", "application/pdf", true, false},
        {"text/plain", "text/plain", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opens_as_document(c.by_name, c.by_data, c.executable), c.opens)
            << c.by_name << " / " << c.by_data << (c.executable ? " executable" : "");
}

}  // namespace
}  // namespace zev
