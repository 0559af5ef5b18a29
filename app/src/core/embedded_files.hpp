// The files built into the program (the chooser page and the role logos) and the lookup that
// serves them under the local origin.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zev {

// One embedded file: its path (beginning with "/") and its content, compressed with Brotli.
struct EmbeddedFile {
    std::string_view path;
    const unsigned char* brotli;
    std::size_t size;
};

// What goes out for one request: the decompressed content and its media type.
struct ServedFile {
    std::string content;
    std::string content_type;
};

// The table generated at build time from the folder inicio/ (library zev_inicio).
std::span<const EmbeddedFile> embedded_table();

// The lookup of the local origin. The request path may carry a query or a fragment; both are
// ignored. One trailing "/" is dropped and the rest is percent-decoded; an empty path means
// "index.html", otherwise the path without its leading "/" is the name looked up, then that name
// followed by ".html", then followed by "/index.html", and last "index.html" itself. The content
// is decompressed on every call. nullopt when none of these is in the table or the found entry
// does not decompress.
std::optional<ServedFile> serve_embedded(std::span<const EmbeddedFile> table,
                                         std::string_view request_path);

// The media type of content: from its signature where it has one (PNG, JPEG, GIF, WebP, ICO,
// WOFF, HTML, SVG), otherwise from the extension of path, otherwise "application/octet-stream".
// Text types carry "; charset=utf-8".
std::string content_type_of(std::string_view content, std::string_view path);

// Percent-decoding of a URL path. A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace zev
