// Serving one request of the local origin from the embedded table, decompression included:
// the real table's chooser page and logo, and a chooser page of realistic size (about 35 KB of
// HTML, CSS and script with varied text), compressed here as the build would. Target: a median
// of at most 1 ms per request.
//
//   zev_serve_bench [runs]

#include <brotli/encode.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/embedded_files.hpp"

namespace {

// A deterministic stream of varied words, so the fixture compresses like real text.
class Words {
  public:
    // Steps a linear congruential generator whose unsigned arithmetic wraps modulo 2^64. The word
    // is chosen from the high bits because the low bits of such a generator repeat after short
    // periods.
    std::string next() {
        static const char* const kWords[] = {
            "servidor", "endereço", "apelido",    "abrir",    "remover",   "lista",     "último",
            "usado",    "neste",    "computador", "papel",    "caractere", "gerador",   "ingest",
            "playout",  "conectar", "aguarde",    "erro",     "tente",     "novamente", "rede",
            "porta",    "escolha",  "salvar",     "cancelar", "operador",  "tela",      "janela",
            "painel",   "mensagem", "sem",        "resposta", "do",        "da",        "o",
            "a",        "de",       "para",       "com",      "não",       "foi",       "possível"};
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return kWords[(state_ >> 33) % (sizeof kWords / sizeof kWords[0])];
    }
    // Joins the words with single spaces; a count of zero gives an empty string and leaves the
    // generator where it was.
    std::string sentence(int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += (i ? " " : "") + next();
        return out;
    }

  private:
    // The fixed start makes each new Words give the same sequence, so page sizes and timings can
    // be compared between runs.
    uint64_t state_ = 42;
};

// Fills the page in three stages: style up to a quarter of the target, markup up to five eighths,
// script for the rest. With 36864 the limits are 9216, 23040 and 36824 bytes. Each loop tests the
// size before adding a whole piece, so a stage can pass its limit by part of one piece. The target
// must be at least 40, since the subtraction is unsigned.
std::string chooser_page_fixture(std::size_t target) {
    Words words;
    std::string page =
        "<!doctype html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>ZEV GC</title>\n<style>\n";
    for (int i = 0; page.size() < target / 4; ++i) {
        // The colour is 100000 plus (i * 7919) % 899999, so it has six digits for these small
        // indexes: i = 1 gives 107919 and i = 10 gives 179190.
        page += ".bloco-" + std::to_string(i) + " { margin: " + std::to_string(i % 17) +
                "px; padding: " + std::to_string(i % 7) + "px " + std::to_string(i % 11) +
                "px; color: #" + std::to_string(100000 + i * 7919 % 899999) +
                "; border-radius: " + std::to_string(i % 9) + "px; }\n";
    }
    page += "</style>\n</head>\n<body>\n<main id=\"escolha\">\n";
    for (int i = 0; page.size() < target * 5 / 8; ++i) {
        // The paragraph length cycles from 14 to 22 words, so neighbouring sections differ in
        // length as well as in text.
        page += "<section class=\"bloco-" + std::to_string(i) + "\"><h2>" + words.sentence(3) +
                "</h2><p>" + words.sentence(14 + i % 9) + "</p><button id=\"b" + std::to_string(i) +
                "\">" + words.sentence(2) + "</button></section>\n";
    }
    page += "</main>\n<script>\n";
    for (int i = 0; page.size() < target - 40; ++i) {
        page += "function passo" + std::to_string(i) + "(lista) {\n  const texto = \"" +
                words.sentence(6) + "\";\n  return lista.filter((s) => s.papel === \"" +
                words.next() + "\").map((s) => s.base + texto.length + " + std::to_string(i) +
                ");\n}\n";
    }
    return page + "</script>\n</body>\n</html>\n";
}

std::string compress(const std::string& bytes) {
    // The buffer has the encoder's worst-case size. `size` goes in as that capacity and comes back
    // as the number of bytes written, which the resize below cuts the string to.
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        std::fprintf(stderr, "compression failed\n");
        std::exit(1);
    }
    out.resize(size);
    return out;
}

// Times are in microseconds; `bytes` is the size of the content as served, after decompression.
struct Figures {
    double median_us;
    double p95_us;
    double max_us;
    std::size_t bytes;
};

// Times only the call to serve_embedded(). The sample list is reserved beforehand, and each result
// is freed after the second clock reading. `runs` must be at least 1, or the indexes below have
// nothing to read.
Figures measure(std::span<const zev::EmbeddedFile> table, const char* request, int runs) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    std::size_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto served = zev::serve_embedded(table, request);
        const auto end = std::chrono::steady_clock::now();
        if (!served) {
            std::fprintf(stderr, "%s: not served\n", request);
            std::exit(1);
        }
        bytes = served->content.size();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    // With 5000 runs these are the sorted samples 2500, 4750 and 4999; with a single run all three
    // are sample 0.
    return {times[times.size() / 2], times[times.size() * 95 / 100], times.back(), bytes};
}

void report(const char* what, const Figures& f, std::size_t compressed) {
    std::printf("%-36s %7zu B (%6zu B brotli)  median %7.1f us  p95 %7.1f us  max %7.1f us\n", what,
                f.bytes, compressed, f.median_us, f.p95_us, f.max_us);
}

// A path that is not in the table gives 0. The result is only printed.
std::size_t stored_size(std::span<const zev::EmbeddedFile> table, std::string_view path) {
    for (const auto& file : table) {
        if (file.path == path) return file.size;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;

    const std::string page = chooser_page_fixture(36 * 1024);
    const std::string packed = compress(page);
    // The entry points into `packed`, which must stay alive and unchanged while the fixture is
    // measured.
    const zev::EmbeddedFile fixture[] = {
        {"/index.html", reinterpret_cast<const unsigned char*>(packed.data()), packed.size()}};

    const auto table = zev::embedded_table();
    std::printf("serving from the embedded table, %d runs each\n", runs);
    const Figures realistic = measure(fixture, "/index.html", runs);
    report("chooser page, realistic size", realistic, packed.size());
    report("chooser page, real table", measure(table, "/index.html", runs),
           stored_size(table, "/index.html"));
    // The size is looked up under the chooser page's path, since that page is what answers this
    // request.
    report("unknown path -> chooser page", measure(table, "/marcas/logo-mam.png", runs),
           stored_size(table, "/index.html"));
    report("logo-playout.png, real table", measure(table, "/marcas/logo-playout.png", runs),
           stored_size(table, "/marcas/logo-playout.png"));
    // Only the realistic page decides the exit status; the other rows are for information, though
    // a request that is not served still ends the program with 1.
    const bool met = realistic.median_us <= 1000.0;
    std::printf("target: median <= 1000 us for the realistic page: %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
