/*
 * Checks the path from a server's login challenge to the words the operator reads. realm_in_head()
 * finds the realm in the response head and leaves its bytes as they came, realm_text() makes them
 * readable UTF-8, and login_heading() and login_detail() build the Portuguese sentences.
 */
#include "core/login_texts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zev {
namespace {

TEST(RealmText, ReadsUtf8AsItIsAndOtherBytesAsLatin1) {
    // Line breaks are removed without a space in their place. One literal is split after \xba
    // because the hex escape would otherwise take in the d that follows.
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

TEST(RealmInHead, TakesTheRealmOfTheFirstChallengeThatHasOne) {
    // Header and parameter names match in either case, a bare line feed ends a line, quoted values
    // lose their backslashes and unquoted ones end at the comma. A parameter whose name merely
    // ends in realm does not count.
    const struct {
        const char* head;
        std::optional<std::string> realm;
    } cases[] = {
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Administra\xe7\xe3o\"\r\n",
         "Administra\xe7\xe3o"},
        {"HTTP/1.0 401 X\nwww-authenticate:Basic  REALM = \"a \\\"b\\\" c\"\n", "a \"b\" c"},
        {"HTTP/1.1 401 X\r\nWWW-Authenticate: Basic realm=GC, charset=\"UTF-8\"\r\n", "GC"},
        {"HTTP/1.1 401 X\r\nWWW-Authenticate: Digest nonce=\"1\", realm=\"D\"\r\n", "D"},
        {"HTTP/1.1 401 X\r\nWWW-Authenticate: Bearer\r\nWWW-Authenticate: Basic realm=\"B\"\r\n",
         "B"},
        {"HTTP/1.1 401 X\r\nWWW-Authenticate: Basic xrealm=\"no\"\r\n", std::nullopt},
        {"HTTP/1.1 401 X\r\nX-Realm: Basic realm=\"no\"\r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(realm_in_head(c.head), c.realm) << c.head;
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
