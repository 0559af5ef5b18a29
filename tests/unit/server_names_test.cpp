/*
 * Checks how a server gets its shown name: remember_nickname files a nickname under the server's
 * origin, and shown_server_name looks that origin up and falls back to the address given as its
 * last argument.
 */
#include "core/server_names.hpp"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kStudio = "http://127.0.0.1:8080";
constexpr std::string_view kNewsroom = "http://10.0.0.2:8080";

TEST(ServerNames, ANicknamedServerGoesByItsNicknameAndTheOthersByTheirAddress) {
    zev::ServerNicknames nicknames;
    // Spaces around the nickname are trimmed; the inner ones and the accented letter stay as
    // typed.
    zev::remember_nickname(nicknames, kStudio, "  GC do estúdio ");
    EXPECT_EQ(zev::shown_server_name(nicknames, kStudio, "127.0.0.1:8080"), "GC do estúdio");
    EXPECT_EQ(zev::shown_server_name(nicknames, kNewsroom, "10.0.0.2:8080"), "10.0.0.2:8080");
    // The origin must match exactly: another port or scheme is another server.
    EXPECT_EQ(zev::shown_server_name(nicknames, "http://127.0.0.1:8081", "127.0.0.1:8081"),
              "127.0.0.1:8081");
    EXPECT_EQ(zev::shown_server_name(nicknames, "https://127.0.0.1:8080", "127.0.0.1:8080"),
              "127.0.0.1:8080");
    EXPECT_EQ(zev::shown_server_name({}, kStudio, ""), "");
}

TEST(ServerNames, TheLastNicknameGivenCountsAndABlankOneForgetsIt) {
    zev::ServerNicknames nicknames;
    zev::remember_nickname(nicknames, kStudio, "GC do estúdio");
    zev::remember_nickname(nicknames, kNewsroom, "Redação");
    zev::remember_nickname(nicknames, kStudio, "GC Estúdio A");
    EXPECT_EQ(zev::shown_server_name(nicknames, kStudio, "x"), "GC Estúdio A");
    for (std::string_view blank : {"", "   ", "\t\n"}) {
        // Put back before each blank, so that all three have a nickname to erase; otherwise only
        // the first would prove anything.
        zev::remember_nickname(nicknames, kStudio, "GC Estúdio A");
        zev::remember_nickname(nicknames, kStudio, blank);
        EXPECT_EQ(zev::shown_server_name(nicknames, kStudio, "127.0.0.1:8080"), "127.0.0.1:8080");
    }
    EXPECT_EQ(zev::shown_server_name(nicknames, kNewsroom, "x"), "Redação");
    // Forgetting an origin that has no nickname must not create an empty entry: only kNewsroom's
    // is left.
    zev::remember_nickname(nicknames, "http://10.9.9.9:8080", "");
    EXPECT_EQ(nicknames.size(), 1u);
}

}  // namespace
