#include "core/login_texts.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

TEST(RealmText, ReadsUtf8AsItIsAndOtherBytesAsLatin1) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"Administra\xe7\xe3o", "Administração"},  // Latin-1
        {"Administração", "Administração"},        // UTF-8
        {"Est\xc3\xba"
         "dio \xa9",
         "EstÃºdio ©"},  // not all UTF-8: all of it Latin-1
        {"GC", "GC"},
        {"", ""},
        {"linha\r\nnova\x7f", "linhanova"},
        {"caf\xe9\x85", "café"},  // a C1 control character of Latin-1 is left out too
    };
    for (const auto& c : cases)
        EXPECT_EQ(realm_text(c.bytes), c.text) << c.bytes;
}

TEST(LoginTexts, NameTheServerAndTheRealm) {
    EXPECT_EQ(login_heading("127.0.0.1:8080"), "Entrar em 127.0.0.1:8080");
    EXPECT_EQ(login_detail("Administração"),
              "O servidor pede usuário e senha para “Administração”.");
    EXPECT_EQ(login_detail(""), "O servidor pede usuário e senha.");
}

}  // namespace
}  // namespace zev
