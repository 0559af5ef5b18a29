/*
 * Runs tables of names through safe_download_name, which turns a suggested name into one fit for
 * the download folder, and through the two functions that step around names already taken. The
 * cleaning cuts the folder part, drops characters that do not show, and holds the result to 200
 * bytes, with "download" standing in when nothing is left. numbered_name and first_free_name are
 * checked apart from it, the latter with a callback in place of a real folder. The tests share no
 * state and can run in any order.
 */
#include "core/download_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace zev {
namespace {

// Both are C strings, so a case cannot carry a zero byte inside a name.
struct NameCase {
    const char* suggested;
    const char* saved;
};

// Both kinds of slash end a folder part, and leading dots go after that: "../../.bashrc" is first
// ".bashrc", then "bashrc". "a/b/" has nothing after its last slash and becomes "download". Of a
// terminal sequence just the escape byte goes, so "[31m" stays as text.
TEST(SafeDownloadName, KeepsTheFileNameAndDropsWhatCouldLeaveTheFolder) {
    const NameCase cases[] = {
        {"rundown.csv", "rundown.csv"},
        {"Escala de março.pdf", "Escala de março.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\win.ini", "win.ini"},
        {"a/b/", "download"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {"...hidden", "hidden"},
        {"  lista.txt  ", "lista.txt"},
        {"nome.", "nome"},
        {"tab\tbell\a\x7f.txt", "tabbell.txt"},
        {"linha\nnova.csv", "linhanova.csv"},
        {"\x1b[31mcor.txt", "[31mcor.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safe_download_name(c.suggested), c.saved) << c.suggested;
}

// Unicode spaces count as plain ones: trimmed at the ends and before the extension, and a run
// inside the name shrinks to one. Characters without width or that turn the direction vanish
// without leaving a space.
TEST(SafeDownloadName, ShowsTheRealExtensionOfANameThatHidesIt) {
    const NameCase cases[] = {
        {"relatorio.pdf\u00a0", "relatorio.pdf"},              // no-break space at the end
        {"relatorio.pdf\u2007\u200b", "relatorio.pdf"},        // figure space, zero width
        {"relatorio.pdf\u3000.exe", "relatorio.pdf.exe"},      // ideographic space before it
        {"relatorio.pdf          .exe", "relatorio.pdf.exe"},  // padding pushes it out of view
        {"foto\u202egpj.exe", "fotogpj.exe"},                  // right-to-left override
        {"foto\u2066gpj\u2069.exe", "fotogpj.exe"},            // isolates
        {"\ufeffescala.csv\u00ad", "escala.csv"},              // byte order mark, soft hyphen
        {"escala\u00a0de\u2003\u2003maio.csv", "escala de maio.csv"},
        {"escala\u0085.csv", "escala.csv"},        // C1 control
        {"escala\u200d\u200c.csv", "escala.csv"},  // joiners
        {"\u00a0\u2028", "download"},
        {"programa.sh\u00a0\u00a0", "programa.sh"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safe_download_name(c.suggested), c.saved) << c.suggested;
}

TEST(SafeDownloadName, CutsALongNameWithoutSplittingACharacter) {
    std::string long_name;
    for (int i = 0; i < 150; ++i)
        long_name += "ç";  // two bytes each
    const std::string saved = safe_download_name(long_name);
    EXPECT_LE(saved.size(), 200u);
    // The name is 300 bytes of two-byte characters, so an odd length would mean that one was cut
    // in half.
    EXPECT_EQ(saved.size() % 2, 0u);
    EXPECT_EQ(saved, long_name.substr(0, saved.size()));
}

// The count is of repetitions, not bytes: "ç" 150 times is 300 bytes.
std::string repeated(std::string_view part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

TEST(SafeDownloadName, ALongNameLosesTheEndOfItsStemAndKeepsItsExtension) {
    const std::string a300 = repeated("a", 300);
    const std::string c150 = repeated("ç", 150);  // two bytes each
    // The extension is set aside first and the stem gets the rest: 200 - 4 leaves 196 bytes before
    // ".pdf". Just the last extension counts, so ".tar.gz" keeps ".gz" and 197 bytes. With "x" in
    // front, 195 bytes remain for "ç", which fit 97 times, and the name ends at 199 bytes.
    const struct {
        std::string suggested;
        std::string saved;
    } cases[] = {
        {a300 + ".pdf", repeated("a", 196) + ".pdf"},
        {a300 + ".tar.gz", repeated("a", 197) + ".gz"},
        {repeated("a", 196) + ".pdf", repeated("a", 196) + ".pdf"},  // 200 bytes: left whole
        {repeated("a", 197) + ".pdf", repeated("a", 196) + ".pdf"},
        {c150 + ".csv", repeated("ç", 98) + ".csv"},  // 196 bytes would split a character
        {"x" + c150 + ".csv", "x" + repeated("ç", 97) + ".csv"},
        {repeated("a", 195) + "      .mp4", repeated("a", 195) + ".mp4"},  // no space before it
        {repeated("a", 195) + "...........mp4", repeated("a", 195) + ".mp4"},
        // What does not look like an extension is cut like the rest of the name.
        {a300 + ".verylongextension1", repeated("a", 200)},
        {"v1." + a300, "v1." + repeated("a", 197)},
        {a300 + ".p df", repeated("a", 200)},
        {a300 + ".pdfç", repeated("a", 200)},
        {repeated("a", 190) + "." + c150, repeated("a", 190) + "." + repeated("ç", 4)},
    };
    for (const auto& c : cases) {
        const std::string saved = safe_download_name(c.suggested);
        EXPECT_EQ(saved, c.saved) << c.suggested;
        EXPECT_LE(saved.size(), 200u);
    }
}

// Zero means the name as it is. The number goes before the last dot, or at the end where there is
// none.
TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
    const struct {
        const char* name;
        int n;
        const char* numbered;
    } cases[] = {
        {"rundown.csv", 0, "rundown.csv"},           {"rundown.csv", 1, "rundown (1).csv"},
        {"rundown.csv", 12, "rundown (12).csv"},     {"LEIAME", 2, "LEIAME (2)"},
        {"arquivo.tar.gz", 1, "arquivo.tar (1).gz"}, {"v1.2 final.txt", 3, "v1.2 final (3).txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbered_name(c.name, c.n), c.numbered) << c.name << " " << c.n;
}

TEST(FirstFreeName, SkipsEveryTakenNameAndGivesUpAfterTheLastNumber) {
    const struct {
        std::set<std::string> taken;
        std::optional<std::string> free;
    } cases[] = {
        {{}, "contrato.pdf"},
        {{"contrato.pdf"}, "contrato (1).pdf"},
        {{"contrato.pdf", "contrato (1).pdf", "contrato (3).pdf"}, "contrato (2).pdf"},
        {{"contrato (1).pdf"}, "contrato.pdf"},
    };
    // The first gap wins, not the number after the highest: with (1) and (3) taken the answer is
    // (2).
    for (const auto& c : cases)
        EXPECT_EQ(first_free_name("contrato.pdf",
                                  [&](const std::string& n) { return c.taken.contains(n); }),
                  c.free);
    int asked = 0;
    // The callback calls every name taken and counts the questions, so the search has to end by
    // itself with no name.
    EXPECT_EQ(first_free_name("contrato.pdf", [&](const std::string&) { return ++asked > 0; }),
              std::nullopt);
    // The plain name and 9999 numbered ones.
    EXPECT_EQ(asked, 10000);
}

}  // namespace
}  // namespace zev
