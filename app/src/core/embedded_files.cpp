/*
 * Answers a request path from a table of Brotli-compressed files held in memory. The path is cut,
 * percent-decoded and looked up under a few fallback names; the entry found is decompressed in
 * full, and its content type is then judged from the decompressed bytes before its name. Nothing
 * is cached, so each request decompresses again. A missing entry or a stream that does not decode
 * ends as nullopt, never as partial content.
 */
#include "core/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace zev {

namespace {

// An embedded file is at most a few hundred kilobytes; anything that grows past this is not one.
constexpr std::size_t kMaxContent = 64u << 20;

// Frees the decoder on every way out of `decompress`, the early failures included.
struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// The whole stream must decode, and nothing may follow it.
std::optional<std::string> decompress(const unsigned char* data, std::size_t size) {
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;
    // A first guess of four times the input, at least 4096 bytes, doubled when it fills up: 5,000
    // compressed bytes start at 20,000, then get 40,000.
    std::string out(std::max<std::size_t>(size * 4, 4096), '\0');
    std::size_t available_in = size;
    const uint8_t* next_in = data;
    std::size_t written = 0;
    for (;;) {
        std::size_t available_out = out.size() - written;
        // Taken anew on each pass, because the resize below may move the buffer.
        auto* next_out = reinterpret_cast<uint8_t*>(out.data() + written);
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        written = out.size() - available_out;
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // The decoder stops at the end of its stream, so bytes left over here mean that
            // something follows it.
            if (available_in != 0) return std::nullopt;
            out.resize(written);
            return out;
        }
        // All the input was given at the start, so a request for more input means a cut-off stream
        // and fails like corrupt data.
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
        // Reached only when the buffer is full and output is still pending; below the cap, the
        // next size is clamped to it.
        if (out.size() >= kMaxContent) return std::nullopt;
        out.resize(std::min(out.size() * 2, kMaxContent));
    }
}

// Table paths start with "/" and `name` does not, so "/index.html" (11 bytes) matches "index.html"
// (10). The size test comes first and guarantees that `front()` has a byte to read.
const EmbeddedFile* find(std::span<const EmbeddedFile> table, std::string_view name) {
    for (const EmbeddedFile& file : table) {
        if (file.path.size() == name.size() + 1 && file.path.front() == '/' &&
            file.path.substr(1) == name) {
            return &file;
        }
    }
    return nullptr;
}

// The candidate name of a request path, before the fallbacks.
std::string candidate_of(std::string_view request_path) {
    const std::size_t end = request_path.find_first_of("?#");
    std::string_view path = request_path.substr(0, end);
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Decoded only after the query and fragment are cut off, so an encoded "%3F" stays part of the
    // name. "/ajuda/?x=1" gives "ajuda", and "/" gives "index.html".
    std::string decoded = percent_decode(path);
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

// The digit's value, or -1 for anything else, which callers must test before doing sums with it.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ASCII only and independent of the locale; bytes of multi-byte characters pass unchanged.
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Only `text` is folded, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ascii_lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// A markup opening: "<tag" followed by white space or ">".
bool opens_with_tag(std::string_view text, std::string_view tag) {
    // Content that ends right after the tag is no match, and the test also keeps the read of the
    // next byte in range. Needing that byte is what stops "<b" from matching "<base>".
    if (!starts_with_nocase(text, tag) || text.size() == tag.size()) return false;
    const char next = text[tag.size()];
    return next == '>' || is_space(next);
}

constexpr std::string_view kHtml = "text/html; charset=utf-8";

// Skips a UTF-8 byte order mark and leading white space, then looks at the first tag only. An SVG
// that begins with an XML declaration matches nothing here and is left to its extension.
std::optional<std::string_view> markup_type(std::string_view content) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    const auto first = std::find_if_not(content.begin(), content.end(), is_space);
    content.remove_prefix(static_cast<std::size_t>(first - content.begin()));
    static constexpr std::array<std::string_view, 17> kHtmlTags = {"<!doctype html",
                                                                   "<html",
                                                                   "<head",
                                                                   "<script",
                                                                   "<iframe",
                                                                   "<h1",
                                                                   "<div",
                                                                   "<font",
                                                                   "<table",
                                                                   "<a",
                                                                   "<style",
                                                                   "<title",
                                                                   "<b",
                                                                   "<body",
                                                                   "<br",
                                                                   "<p",
                                                                   "<!--"};
    for (std::string_view tag : kHtmlTags) {
        if (opens_with_tag(content, tag)) return kHtml;
    }
    if (opens_with_tag(content, "<svg")) return "image/svg+xml";
    return std::nullopt;
}

std::optional<std::string_view> binary_type(std::string_view content) {
    if (content.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
    if (content.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (content.starts_with("GIF87a") || content.starts_with("GIF89a")) return "image/gif";
    // RIFF also holds other formats, such as WAV, so bytes 8 to 11 decide. The size test must come
    // first: `substr(8, 4)` throws on content shorter than 8 bytes.
    if (content.size() >= 12 && content.starts_with("RIFF") && content.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    // The length is given because the literal starts with NUL: without it the view would be empty,
    // and every content starts with an empty prefix.
    if (content.starts_with(std::string_view("\0\0\1\0", 4))) return "image/x-icon";
    if (content.starts_with("wOF2")) return "font/woff2";
    if (content.starts_with("wOFF")) return "font/woff";
    return std::nullopt;
}

std::optional<std::string_view> extension_type(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searched in the last component alone, so a dot in a folder name, as in "v1.2/leiame", is not
    // taken for an extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(), ascii_lower);
    struct Known {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Known kKnown[] = {
        {"html", kHtml},
        {"htm", kHtml},
        {"css", "text/css; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"json", "application/json"},
        {"txt", "text/plain; charset=utf-8"},
        {"xml", "application/xml"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"wasm", "application/wasm"},
    };
    for (const Known& known : kKnown) {
        if (known.extension == extension) return known.type;
    }
    return std::nullopt;
}

}  // namespace

// Decodes once, from left to right, and keeps malformed escapes as they are: "%41%2" gives "A%2",
// and "%2541" gives "%41", not "A". A "+" stays a plus sign.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Signatures win over the name: PNG data stored as "logo.txt" is still "image/png". The extension
// serves formats without a signature here, such as CSS and JavaScript.
std::string content_type_of(std::string_view content, std::string_view path) {
    if (auto type = binary_type(content)) return std::string(*type);
    if (auto type = markup_type(content)) return std::string(*type);
    if (auto type = extension_type(path)) return std::string(*type);
    return "application/octet-stream";
}

std::optional<ServedFile> serve_embedded(std::span<const EmbeddedFile> table,
                                         std::string_view request_path) {
    const std::string candidate = candidate_of(request_path);
    const EmbeddedFile* file = find(table, candidate);
    if (!file) file = find(table, candidate + ".html");
    if (!file) file = find(table, candidate + "/index.html");
    // An unknown path gets the index page instead of an error, so a lookup fails only when the
    // table has no "/index.html".
    if (!file) file = find(table, "index.html");
    if (!file) return std::nullopt;
    auto content = decompress(file->brotli, file->size);
    if (!content) return std::nullopt;
    // Uses the path of the entry found, not the requested one: "/ajuda" answered by "/ajuda.html"
    // has an extension to go by. It must run before the content is moved out below.
    std::string type = content_type_of(*content, file->path);
    return ServedFile{std::move(*content), std::move(type)};
}

}  // namespace zev
