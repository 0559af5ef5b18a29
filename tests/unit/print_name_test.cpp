/*
 * Checks that print_file_name makes a plain .pdf name from a page title: separators become dashes,
 * leading dots and line breaks go, and a blank title gets a fallback name.
 */
#include "core/print_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zev {
namespace {

TEST(PrintFileName, IsThePagesTitleAsAPlainPdfName) {
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Rundown do jornal", "Rundown do jornal.pdf"},
        {"Escalada 10/12", "Escalada 10-12.pdf"},
        {"..\\..\\etc", "-..-etc.pdf"},
        {"", "página.pdf"},
        {"  . ", "página.pdf"},
        {"relatório.pdf", "relatório.pdf"},
        {"linha\nnova", "linhanova.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print_file_name(c.title), c.name) << c.title;
}

TEST(PrintFileName, ALongTitleIsCutWithoutBreakingACharacter) {
    std::string title;
    // At two bytes each this makes 300 bytes, so the 200-byte limit, extension included, forces a
    // cut.
    for (int i = 0; i < 150; ++i)
        title += "ç";
    const std::string name = print_file_name(title);
    EXPECT_LE(name.size(), 200u);
    EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
    EXPECT_EQ(name.substr(0, name.size() - 4).size() % 2, 0u);  // whole two-byte characters
}

}  // namespace
}  // namespace zev
