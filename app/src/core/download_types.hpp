// Which finished downloads the notice may open with the desktop's default handler: documents
// that open in a viewer (PDF, images, text, CSV, spreadsheets, video, audio), never anything
// that runs (programs, scripts, desktop entries, web pages).
#pragma once

#include <string_view>

namespace zev {

// `by_name` is the MIME type that the file's name suggests and `by_data` the one its first
// bytes suggest. Both must be harmless: the name's a document's, the data's a document's or a
// plain container's (octet stream, plain text, zip), and the file must not be executable.
bool opens_as_document(std::string_view by_name, std::string_view by_data, bool executable);

}  // namespace zev
