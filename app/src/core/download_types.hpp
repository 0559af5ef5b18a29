// Which finished downloads the notice may open with the desktop's default handler: documents
// that open in a viewer (PDF, images, text, CSV, spreadsheets, video, audio), never anything
// that runs or that the viewer follows (programs, scripts, desktop entries, web pages,
// PostScript, playlists).
#pragma once

#include <string_view>

namespace zev {

// `by_name` is the MIME type that the file's name suggests and `by_data` the one its first
// bytes suggest. Both must agree on a harmless document: the data of the name's kind, or of
// the plain container that kind comes in (plain text for CSV, zip for a spreadsheet, bytes
// that tell nothing for media and PDF); and the file must not be executable.
bool opens_as_document(std::string_view by_name, std::string_view by_data, bool executable);

}  // namespace zev
