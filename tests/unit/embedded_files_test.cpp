/*
 * Checks how files held in memory as brotli data are found by request path, decompressed and given
 * a content type. Most tests build a small table of their own: content is compressed here, stored
 * under its path and passed to serve_embedded as entries that point into the table's strings, so
 * the table has to outlive them. The last group makes the same calls on the built-in table and
 * compares the results with the inicio folder on disk, so it needs the source tree where it was
 * compiled.
 */
#include "core/embedded_files.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::string compress(const std::string& bytes) {
    // The one-shot encoder fails when its output does not fit, so the buffer starts at the
    // library's upper bound for this input size.
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    // Goes in as the room available and comes back as the number of bytes written, to which the
    // buffer is then cut.
    std::size_t size = out.size();
    const bool ok =
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                              reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                              reinterpret_cast<uint8_t*>(out.data()));
    // A fatal assertion is not possible here, because those work only in functions that return
    // void.
    EXPECT_TRUE(ok);
    out.resize(size);
    return out;
}

// The s suffix keeps the zero bytes; as a plain C string it would end at the first of them. It is
// 16 bytes long, and the logo test compares exactly that many.
const std::string kPng = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s;

// A table of files compressed in the test; `raw` entries are stored as they are, not compressed.
class Table {
  public:
    Table& add(std::string path, const std::string& content) {
        return add_raw(std::move(path), compress(content));
    }
    // Lets a test plant bytes that are not valid brotli. Both vectors grow together, so that one
    // index gives a path and its content.
    Table& add_raw(std::string path, std::string stored) {
        paths_.push_back(std::move(path));
        stored_.push_back(std::move(stored));
        return *this;
    }
    // The data pointers lead into stored_, so the result is good only while this table lives and
    // nothing more is added: growing the vector may move the strings.
    std::vector<zev::EmbeddedFile> entries() const {
        std::vector<zev::EmbeddedFile> out;
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            out.push_back({paths_[i], reinterpret_cast<const unsigned char*>(stored_[i].data()),
                           stored_[i].size()});
        }
        return out;
    }

  private:
    std::vector<std::string> paths_;
    std::vector<std::string> stored_;
};

Table site() {
    // Each file has content of its own, so an answer tells which key was found. "/dupla.html" and
    // "/dupla/index.html" both exist to show which fallback is tried first, and the keys with a
    // stray percent sign are reached only if malformed sequences are left alone.
    Table t;
    t.add("/index.html", "<!doctype html><title>escolha</title>")
        .add("/sobre.html", "<html>sobre</html>")
        .add("/pasta/index.html", "<!doctype html>pasta")
        .add("/dupla.html", "dupla.html")
        .add("/dupla/index.html", "dupla/index.html")
        .add("/marcas/logo-gc.png", kPng + "gc")
        .add("/a b.txt", "espaço")
        .add("/nul\0x"s, "nul")
        .add("/%zz", "zz")
        .add("/x%4", "x4")
        .add("/100%", "cem");
    return t;
}

struct Lookup {
    const char* request;
    std::string content;
};

TEST(ServeEmbedded, FindsTheRightFileForEachRequestPath) {
    const std::string index = "<!doctype html><title>escolha</title>";
    const std::string pasta = "<!doctype html>pasta";
    const std::string logo = kPng + "gc";
    // For "/pasta/" the slash is dropped, neither "/pasta" nor "/pasta.html" is a key, and
    // "/pasta/index.html" is. "/dupla" stops one step earlier, at "/dupla.html". In "/sobre%3Fx"
    // the question mark appears only after the query was cut, so it is part of a name that no key
    // has.
    const Lookup cases[] = {
        // The origin alone and the chooser page with its query.
        {"", index},
        {"/", index},
        {"/index.html", index},
        {"/index.html?escolher=1", index},
        {"/?escolher=1", index},
        {"/sobre.html#topo", "<html>sobre</html>"},
        // ".html" and "/index.html" fallbacks, after one trailing "/" is dropped.
        {"/index", index},
        {"/index/", index},
        {"/sobre", "<html>sobre</html>"},
        {"/pasta", pasta},
        {"/pasta/", pasta},
        {"/pasta/index", pasta},
        {"/dupla", "dupla.html"},
        {"/dupla/", "dupla.html"},
        {"/marcas/logo-gc.png", logo},
        {"/marcas/logo-gc.png?v=2", logo},
        {"/marcas/logo-gc.png/", logo},
        // Only one trailing "/" goes.
        {"/marcas/logo-gc.png//", index},
        // Unknown paths get the chooser page, the mam logo among them.
        {"/marcas/logo-mam.png", index},
        {"/desconhecido", index},
        {"//", index},
        {"/INDEX.HTML", index},
        // Percent-decoding happens after the query is cut off and before the lookup.
        {"/marcas/logo%2Dgc.png", logo},
        {"/marcas%2flogo-gc.png", logo},
        {"/%69ndex", index},
        {"/a%20b.txt", "espaço"},
        {"/nul%00x", "nul"},
        {"/sobre%3Fx", index},
        // Malformed percent sequences stay literal.
        {"/%zz", "zz"},
        {"/x%4", "x4"},
        {"/100%", "cem"},
        {"/%", index},
        {"/%4g", index},
        // ".." is only text: nothing outside the exact keys is ever reached.
        {"/../sobre.html", index},
        {"/pasta/../sobre.html", index},
        {"/%2e%2e/sobre.html", index},
        {"/marcas/../marcas/logo-gc.png", index},
    };
    // Kept in a variable because the entries point into it; calling entries() on the temporary
    // from site() would leave them dangling.
    const Table table = site();
    const auto entries = table.entries();
    for (const Lookup& c : cases) {
        const auto served = zev::serve_embedded(entries, c.request);
        ASSERT_TRUE(served.has_value()) << c.request;
        EXPECT_EQ(served->content, c.content) << c.request;
    }
}

// The chooser page is itself an entry of the table, so without it the last fallback has nothing to
// give, while "/sobre" still finds its file through the ".html" one.
TEST(ServeEmbedded, WithoutAnIndexUnknownPathsFindNothing) {
    Table table;
    table.add("/sobre.html", "<html>sobre</html>");
    const auto entries = table.entries();
    EXPECT_FALSE(zev::serve_embedded(entries, "/").has_value());
    EXPECT_FALSE(zev::serve_embedded(entries, "/outro").has_value());
    EXPECT_TRUE(zev::serve_embedded(entries, "/sobre").has_value());
    EXPECT_FALSE(zev::serve_embedded({}, "/index.html").has_value());
}

TEST(ServeEmbedded, ContentThatDoesNotDecompressIsNotServed) {
    const std::string good = compress("<!doctype html>ok");
    Table table;
    // Four kinds of bad data: not brotli, cut in half, one byte too many after the end, and no
    // bytes at all. Each request matches its key exactly, and the result is nothing rather than
    // the chooser page, although the table has one.
    table.add_raw("/lixo.html", "not brotli at all")
        .add_raw("/cortado.html", good.substr(0, good.size() / 2))
        .add_raw("/sobra.html", good + "x")
        .add_raw("/vazio.html", "")
        .add("/index.html", "<!doctype html>ok");
    const auto entries = table.entries();
    for (const char* request : {"/lixo.html", "/cortado.html", "/sobra.html", "/vazio.html"}) {
        EXPECT_FALSE(zev::serve_embedded(entries, request).has_value()) << request;
    }
    EXPECT_TRUE(zev::serve_embedded(entries, "/index.html").has_value());
}

TEST(ServeEmbedded, DecompressesLargeContentAndEmptyFiles) {
    // Compresses far better than 4:1, so the output buffer has to grow several times.
    std::string big;
    for (int i = 0; big.size() < 1'000'000; ++i)
        big += "linha " + std::to_string(i % 100) + '\n';
    Table table;
    // Compressing empty content still yields a stream of at least one byte, so this file is served
    // as empty, unlike the entry with no stored bytes in the test above.
    table.add("/grande.txt", big).add("/vazio.css", "");
    const auto entries = table.entries();
    const auto large = zev::serve_embedded(entries, "/grande.txt");
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->content, big);
    const auto empty = zev::serve_embedded(entries, "/vazio.css");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->content, "");
    EXPECT_EQ(empty->content_type, "text/css; charset=utf-8");
}

TEST(ServeEmbedded, DecompressesOnEveryRequest) {
    const std::string first = compress("<p>um</p>");
    const std::string second = compress("<p>dois</p>");
    // Built by hand over two local strings, so that the same key can be pointed at other bytes
    // between the calls. An answer remembered by path would give "um" twice.
    std::vector<zev::EmbeddedFile> entries = {
        {"/index.html", reinterpret_cast<const unsigned char*>(first.data()), first.size()}};
    EXPECT_EQ(zev::serve_embedded(entries, "/")->content, "<p>um</p>");
    entries[0] = {"/index.html", reinterpret_cast<const unsigned char*>(second.data()),
                  second.size()};
    EXPECT_EQ(zev::serve_embedded(entries, "/")->content, "<p>dois</p>");
}

struct Typed {
    std::string content;
    const char* path;
    const char* type;
};

TEST(ContentType, SignatureFirstThenExtension) {
    // A byte order mark and blanks before the tag are skipped, and letter case does not matter.
    // "<htmlx>" is no HTML signature, so its ".txt" decides. An SVG that starts with an XML
    // declaration is also typed by its extension. A dot counts only in the last part of the path:
    // "/pasta.css/arquivo" has no extension.
    const Typed cases[] = {
        // The signature wins over the extension.
        {kPng + "x", "/foto.html", "image/png"},
        {"<!DOCTYPE html><p>", "/pagina.png", "text/html; charset=utf-8"},
        {"\xEF\xBB\xBF \n\t<HTML lang=pt-BR>", "/sem-nome", "text/html; charset=utf-8"},
        {"<html>", "/x", "text/html; charset=utf-8"},
        {"<!-- nota -->", "/x", "text/html; charset=utf-8"},
        {"<svg xmlns='http://www.w3.org/2000/svg'/>", "/x", "image/svg+xml"},
        {"\xFF\xD8\xFF\xE0", "/x", "image/jpeg"},
        {"GIF89a..", "/x", "image/gif"},
        {"RIFF\x10\0\0\0WEBPVP8 "s, "/x", "image/webp"},
        {"\0\0\1\0\1\0"s, "/x", "image/x-icon"},
        {"wOF2....", "/x", "font/woff2"},
        // A tag name must end where the signature ends.
        {"<htmlx>", "/x.txt", "text/plain; charset=utf-8"},
        {"<bogus>", "/x", "application/octet-stream"},
        {"\x89PNG", "/x", "application/octet-stream"},
        // No signature: the extension decides, in any letter case.
        {"body{}", "/estilo.css", "text/css; charset=utf-8"},
        {"let a;", "/app.js", "text/javascript; charset=utf-8"},
        {"{}", "/dados.json", "application/json"},
        {"oi", "/marcas/LOGO.PNG", "image/png"},
        {"oi", "/pagina.HTM", "text/html; charset=utf-8"},
        {"<?xml version='1.0'?><svg/>", "/icone.svg", "image/svg+xml"},
        {"oi", "/favicon.ico", "image/x-icon"},
        // Neither: bytes.
        {"oi", "/sem-extensao", "application/octet-stream"},
        {"oi", "/pasta.css/arquivo", "application/octet-stream"},
        {"oi", "/arquivo.desconhecida", "application/octet-stream"},
        {"", "/", "application/octet-stream"},
    };
    for (const Typed& c : cases) {
        EXPECT_EQ(zev::content_type_of(c.content, c.path), c.type) << c.path << " " << c.content;
    }
}

TEST(ContentType, FallbackPagesGoOutAsHtml) {
    Table table;
    // Neither text starts with a tag, so the signature cannot decide. The type has to come from
    // the key that was found, "/index.html" for "/logo.png", and not from the path requested,
    // which would make the page an image.
    table.add("/index.html", "Olá, sem marcação no início").add("/pasta/index.html", "texto");
    const auto entries = table.entries();
    for (const char* request : {"/logo.png", "/pasta", "/estilo.css"}) {
        const auto served = zev::serve_embedded(entries, request);
        ASSERT_TRUE(served.has_value()) << request;
        EXPECT_EQ(served->content_type, "text/html; charset=utf-8") << request;
    }
}

TEST(PercentDecode, DecodesPairsOfHexDigitsOnly) {
    EXPECT_EQ(zev::percent_decode("%41%62%2f%2F"), "Ab//");
    EXPECT_EQ(zev::percent_decode("%C3%A7%c3%a3o"), "ção");
    // The suffix matters: without it the expected value would be an empty string.
    EXPECT_EQ(zev::percent_decode("%00"), "\0"s);
    EXPECT_EQ(zev::percent_decode("%"), "%");
    EXPECT_EQ(zev::percent_decode("%4"), "%4");
    EXPECT_EQ(zev::percent_decode("%zz%4g%g4"), "%zz%4g%g4");
    // The first percent sign is not followed by two hex digits, so it stays and decoding resumes
    // at the very next character, where "%41" is complete.
    EXPECT_EQ(zev::percent_decode("%%41"), "%A");
    EXPECT_EQ(zev::percent_decode("%2541"), "%41");  // decoded once, not twice
}

// The table built from inicio/.

std::filesystem::path inicio_folder() {
    // The three steps up lead from the file to tests/unit, then tests, then the root of the source
    // tree. The compiler may record a relative path here, which then holds only from the folder
    // where it was run.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "inicio";
}

std::string read_source(const std::string& key) {
    // The leading slash has to go, since joining an absolute path would replace the folder instead
    // of extending it. Binary mode keeps line ends as they are, for a comparison byte by byte. A
    // file that cannot be opened reads as empty.
    std::ifstream in(inicio_folder() / key.substr(1), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads four bytes, highest first; the caller makes sure that they exist. The bytes 0, 0, 2, 68
// give 2 * 256 + 68 = 580.
uint32_t big_endian(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(EmbeddedTable, HoldsThePagesAndTheThreeLogos) {
    // A set, so the order of the table does not matter.
    std::set<std::string> keys;
    for (const auto& file : zev::embedded_table())
        keys.emplace(file.path);
    EXPECT_EQ(keys, (std::set<std::string>{"/aviso.html", "/escolha.js", "/index.html",
                                           "/tentativas.js", "/marcas/logo-gc.png",
                                           "/marcas/logo-ingest.png", "/marcas/logo-playout.png"}));
}

TEST(EmbeddedTable, MatchesTheFilesOfInicio) {
    // Stops here when the source tree is not there, instead of reporting a difference for each
    // file.
    ASSERT_TRUE(std::filesystem::is_directory(inicio_folder())) << inicio_folder();
    for (const auto& file : zev::embedded_table()) {
        const auto served = zev::serve_embedded(zev::embedded_table(), file.path);
        ASSERT_TRUE(served.has_value()) << file.path;
        EXPECT_EQ(served->content, read_source(std::string(file.path))) << file.path;
    }
}

TEST(EmbeddedTable, LogosArePngImagesOfTheirSizes) {
    struct Logo {
        const char* path;
        uint32_t width;
        uint32_t height;
    };
    const Logo logos[] = {{"/marcas/logo-gc.png", 580, 300},
                          {"/marcas/logo-ingest.png", 596, 300},
                          {"/marcas/logo-playout.png", 620, 300}};
    for (const Logo& logo : logos) {
        const auto served = zev::serve_embedded(zev::embedded_table(), logo.path);
        ASSERT_TRUE(served.has_value()) << logo.path;
        EXPECT_EQ(served->content_type, "image/png") << logo.path;
        const std::string& png = served->content;
        // The width takes bytes 16 to 19 and the height 20 to 23, so anything shorter would be
        // read past its end.
        ASSERT_GE(png.size(), 24u) << logo.path;
        EXPECT_EQ(png.substr(0, 16), kPng) << logo.path;
        EXPECT_EQ(big_endian(png, 16), logo.width) << logo.path;
        EXPECT_EQ(big_endian(png, 20), logo.height) << logo.path;
    }
}

TEST(EmbeddedTable, ServesTheChooserPageForThePageAndUnknownPaths) {
    const auto page = zev::serve_embedded(zev::embedded_table(), "/index.html");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
    EXPECT_NE(page->content.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page->content.find("<html lang=\"pt-BR\">"), std::string::npos);
    // The page starts as "ZEV" and takes its product title and logo once the host answers. Its
    // script is addressed from the origin, so that the page works at every address it is served.
    EXPECT_NE(page->content.find("<title>ZEV</title>"), std::string::npos);
    EXPECT_NE(page->content.find("<script src=\"/escolha.js\"></script>"), std::string::npos);
    const auto script = zev::serve_embedded(zev::embedded_table(), "/escolha.js");
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
    // The script joins the logo's address from pieces, so only the fixed beginning can be looked
    // for.
    EXPECT_NE(script->content.find("\"marcas/logo-\" + "), std::string::npos);
    // The table has no "/marcas/logo-mam.png", so that request must give the same bytes as the
    // chooser page's own address.
    for (const char* request :
         {"", "/", "/index.html?escolher=1", "/index", "/marcas/logo-mam.png"}) {
        const auto served = zev::serve_embedded(zev::embedded_table(), request);
        ASSERT_TRUE(served.has_value()) << request;
        EXPECT_EQ(served->content, page->content) << request;
    }
}

}  // namespace
