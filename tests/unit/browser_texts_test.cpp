#include "core/browser_texts.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

TEST(ByteSizeText, RoundsToTheUnitThatFits) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},          {999, "999 bytes"},        {1000, "1 KB"},
        {48'400, "48 KB"},       {999'499, "999 KB"},       {999'500, "1,0 MB"},
        {1'234'567, "1,2 MB"},   {1'250'000, "1,3 MB"},     {999'949'999, "999,9 MB"},
        {999'950'000, "1,0 GB"}, {1'000'000'000, "1,0 GB"}, {3'449'999'999, "3,4 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(byte_size_text(bytes), text) << bytes;
}

TEST(DownloadProgressText, ShowsTheTotalWhenItIsKnown) {
    EXPECT_EQ(download_progress_text("a.csv", 1'200'000, 5'000'000),
              "Baixando a.csv… 1,2 MB de 5,0 MB");
    EXPECT_EQ(download_progress_text("a.csv", 2048, std::nullopt), "Baixando a.csv… 2 KB");
}

TEST(SharedProcessQuestion, NamesEveryWindowThatLosesItsPage) {
    EXPECT_EQ(shared_process_question({"Painel"}),
              "A tela não responde. Encerrá-la encerra também a janela “Painel”, que usa o mesmo "
              "processo: o que não foi salvo nela se perde.");
    EXPECT_EQ(shared_process_question({"Painel", "", "Relatório"}),
              "A tela não responde. Encerrá-la encerra também as janelas “Painel”, “sem título” e "
              "“Relatório”, que usam o mesmo processo: o que não foi salvo nelas se perde.");
}

}  // namespace
}  // namespace zev
