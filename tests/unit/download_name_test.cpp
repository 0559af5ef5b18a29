#include "core/download_name.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

struct NameCase {
    const char* suggested;
    const char* saved;
};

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

TEST(SafeDownloadName, CutsALongNameWithoutSplittingACharacter) {
    std::string long_name;
    for (int i = 0; i < 150; ++i)
        long_name += "ç";  // two bytes each
    const std::string saved = safe_download_name(long_name);
    EXPECT_LE(saved.size(), 200u);
    EXPECT_EQ(saved.size() % 2, 0u);
    EXPECT_EQ(saved, long_name.substr(0, saved.size()));
}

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

}  // namespace
}  // namespace zev
