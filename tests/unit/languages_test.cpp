#include "core/languages.hpp"

#include <gtest/gtest.h>

#include "env_guard.hpp"

namespace zev {
namespace {

TEST(LanguageTag, NamesTheLocalesLanguageOrThePortugueseOfTheProduct) {
    const struct {
        const char* locale;
        const char* tag;
    } cases[] = {
        {"pt_BR.UTF-8", "pt-BR"},
        {"en_US.UTF-8", "en-US"},
        {"de_DE@euro", "de-DE"},
        {"fr", "fr"},
        {"es_ES.ISO-8859-1", "es-ES"},
        {"C", "pt-BR"},
        {"C.UTF-8", "pt-BR"},
        {"POSIX", "pt-BR"},
        {"", "pt-BR"},
        {"x", "pt-BR"},
        {"pt_B;R", "pt-BR"},
        {"en_us", "en-US"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(language_tag(c.locale), c.tag) << c.locale;
}

TEST(MessagesLocale, FollowsLcAllThenLcMessagesThenLang) {
    testing::EnvGuard env;
    env.set("LC_ALL", "");
    env.set("LC_MESSAGES", "de_DE.UTF-8");
    env.set("LANG", "C.UTF-8");
    EXPECT_EQ(messages_locale(), "de_DE.UTF-8");
    env.unset("LC_MESSAGES");
    EXPECT_EQ(messages_locale(), "C.UTF-8");
    env.set("LC_ALL", "pt_BR.UTF-8");
    EXPECT_EQ(messages_locale(), "pt_BR.UTF-8");
}

}  // namespace
}  // namespace zev
