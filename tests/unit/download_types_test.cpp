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
        // A sound in a video container, a camera's raw image that reads as TIFF.
        {"audio/ogg", "video/ogg", false, true},
        {"audio/mp4", "video/mp4", false, true},
        {"image/x-canon-cr2", "image/tiff", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opens_as_document(c.by_name, c.by_data, c.executable), c.opens)
            << c.by_name << " / " << c.by_data;
}

TEST(OpensAsDocument, NeverOffersWhatRuns) {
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
        // PostScript and EPS are programs, whatever the name or the data say.
        {"image/x-eps", "image/x-eps", false, false},
        {"application/postscript", "application/postscript", false, false},
        {"image/png", "image/x-eps", false, false},
        {"application/pdf", "application/postscript", false, false},
        // Playlists are lists of addresses, file: ones among them.
        {"audio/x-mpegurl", "audio/x-mpegurl", false, false},
        {"audio/x-mpegurl", "text/plain", false, false},
        {"application/vnd.apple.mpegurl", "application/vnd.apple.mpegurl", false, false},
        {"audio/x-scpls", "audio/x-scpls", false, false},
        {"application/xspf+xml", "application/xspf+xml", false, false},
        {"audio/x-ms-asx", "audio/x-ms-asx", false, false},
        {"audio/mpeg", "audio/x-mpegurl", false, false},
        // Data of another kind than the name: plain text as "foto.png", an image as
        // "escala.txt", a PDF as "foto.png", a sound as "foto.png", an unknown blob as text.
        {"image/png", "text/plain", false, false},
        {"text/plain", "image/png", false, false},
        {"image/png", "application/pdf", false, false},
        {"image/png", "audio/mpeg", false, false},
        {"text/plain", "application/octet-stream", false, false},
        {"text/csv", "application/zip", false, false},
        {"application/vnd.ms-excel", "text/plain", false, false},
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
