#include "core/login_texts.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zev {
namespace {

TEST(ShownRealm, IsOneReadableLineOrNothing) {
    const struct {
        const char* engine_realm;
        const char* shown;
    } cases[] = {
        {"Administração", "Administração"},
        {"GC", "GC"},
        {"", ""},
        // Bytes the engine could not read: the rest would read wrong.
        {"Administra\uFFFD\uFFFDo", ""},
        {"\uFFFD", ""},
        {"Administra\xe7\xe3o", ""},  // bytes that are not UTF-8 at all
        // One line: breaks of every kind become spaces, controls go.
        {"linha\r\nnova", "linha  nova"},
        {"um\u2028dois\u2029três\tquatro", "um dois três quatro"},
        {"sem\x01\x1b[31m controle\x7f\u0085", "sem[31m controle"},
        {"  \n Estúdio \t", "Estúdio"},
        // Marks that turn the text around.
        {"\u202eodatsinimda\u202c", "odatsinimda"},
        {"a\u2066b\u2069c\u200fd", "abcd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown_realm(c.engine_realm), c.shown) << c.engine_realm;
}

TEST(ShownRealm, IsCutToKeepTheDialogsButtons) {
    EXPECT_EQ(shown_realm(std::string(kMaxRealmCharacters, 'a')),
              std::string(kMaxRealmCharacters, 'a'));
    const std::string shown = shown_realm(std::string(5000, 'a'));
    EXPECT_EQ(shown, std::string(kMaxRealmCharacters - 1, 'a') + "…");
    // Characters, not bytes: a cut never splits one.
    const std::string accents = shown_realm(std::string(200, 'a') + "çççç");
    EXPECT_TRUE(accents.ends_with("a…"));
    std::string long_accents;
    for (int i = 0; i < 100; ++i)
        long_accents += "ç";
    EXPECT_EQ(shown_realm(long_accents).size(), (kMaxRealmCharacters - 1) * 2 + 3);
}

TEST(LoginTexts, NameTheServerAndTheRealm) {
    EXPECT_EQ(login_heading("127.0.0.1:8080"), "Entrar em 127.0.0.1:8080");
    EXPECT_EQ(login_detail("Administração"),
              "O servidor pede usuário e senha para “Administração”.");
    // Without a realm the whole clause goes, so no empty quotation marks are shown.
    EXPECT_EQ(login_detail(""), "O servidor pede usuário e senha.");
}

}  // namespace
}  // namespace zev
