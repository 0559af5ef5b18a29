/*
 * Checks the Portuguese sentences that tell the operator what a server wants or has tried to do.
 * server_label() makes the name from host and port, and the prompt and the count of refused
 * windows put such a name into their text as given.
 */
#include "core/permission_texts.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

TEST(PermissionPrompt, NamesTheServerAndWhatItWants) {
    const struct {
        Permission permission;
        const char* text;
    } cases[] = {
        {Permission::notifications, "O servidor 192.168.1.140:8080 quer mostrar notificações"},
        {Permission::geolocation, "O servidor 192.168.1.140:8080 quer saber a sua localização"},
        {Permission::microphone, "O servidor 192.168.1.140:8080 quer usar o microfone"},
        {Permission::camera, "O servidor 192.168.1.140:8080 quer usar a câmera"},
        {Permission::microphone_and_camera,
         "O servidor 192.168.1.140:8080 quer usar o microfone e a câmera"},
        {Permission::clipboard, "O servidor 192.168.1.140:8080 quer ler a área de transferência"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(permission_prompt_text(c.permission, "192.168.1.140:8080"), c.text);
}

TEST(ServerLabel, KeepsThePortUnlessItIsTheSchemesOwn) {
    EXPECT_EQ(server_label("192.168.1.140", 8080), "192.168.1.140:8080");
    // Port 0 stands for no port to show.
    EXPECT_EQ(server_label("gc-estudio", 0), "gc-estudio");
    // An IPv6 address gets brackets so that its own colons cannot be confused with the one before
    // the port. Brackets already there are not doubled.
    EXPECT_EQ(server_label("::1", 8080), "[::1]:8080");
    EXPECT_EQ(server_label("[::1]", 8080), "[::1]:8080");
}

TEST(PageActionTexts, CountWindowsInTheSingularAndThePlural) {
    EXPECT_EQ(windows_refused_text("h:1", 1), "O servidor h:1 tentou abrir 1 janela");
    EXPECT_EQ(windows_refused_text("h:1", 297), "O servidor h:1 tentou abrir 297 janelas");
}

}  // namespace
}  // namespace zev
