/*
 * Checks how the environment's locale becomes a language tag and the settings for translated
 * messages. messages_locale() picks the deciding variable, language_tag() turns a locale name into
 * a tag, and messages_language_settings() gives the variables to set. The tests change the process
 * environment through EnvGuard, which restores it at the end of its scope.
 */
#include "core/languages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "env_guard.hpp"

namespace zev {
namespace {

TEST(LanguageTag, NamesTheLocalesLanguageOrThePortugueseOfTheProduct) {
    // Encoding and modifier are cut off and the region is put in capitals. A name that is no
    // language falls back to pt-BR as a whole.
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
    // Set but empty counts as not set, so the search goes on to the next variable.
    env.set("LC_ALL", "");
    env.set("LC_MESSAGES", "de_DE.UTF-8");
    env.set("LANG", "C.UTF-8");
    EXPECT_EQ(messages_locale(), "de_DE.UTF-8");
    env.unset("LC_MESSAGES");
    EXPECT_EQ(messages_locale(), "C.UTF-8");
    env.set("LC_ALL", "pt_BR.UTF-8");
    EXPECT_EQ(messages_locale(), "pt_BR.UTF-8");
}

std::string settings_text() {
    std::string text;
    for (const auto& setting : messages_language_settings())
        text += setting.name + "=" + setting.value + " ";
    return text;
}

TEST(MessagesLanguage, PortugueseForEveryLocaleAndAMessagesLocaleThatGettextHonours) {
    // A null pointer means unset. A second setting appears when the effective locale is C or
    // POSIX, where gettext ignores LANGUAGE. It replaces LC_ALL if that one decided, otherwise
    // LC_MESSAGES, even when the C came from LANG.
    const struct {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* settings;
    } cases[] = {
        {nullptr, nullptr, "C.UTF-8", "LANGUAGE=pt_BR "},
        {nullptr, nullptr, "en_US.UTF-8", "LANGUAGE=pt_BR "},
        {nullptr, nullptr, "C", "LANGUAGE=pt_BR LC_MESSAGES=C.UTF-8 "},
        {nullptr, nullptr, nullptr, "LANGUAGE=pt_BR LC_MESSAGES=C.UTF-8 "},
        {nullptr, "POSIX", "en_US.UTF-8", "LANGUAGE=pt_BR LC_MESSAGES=C.UTF-8 "},
        {"C", nullptr, "en_US.UTF-8", "LANGUAGE=pt_BR LC_ALL=C.UTF-8 "},
        {"", "C", "C.UTF-8", "LANGUAGE=pt_BR LC_MESSAGES=C.UTF-8 "},
        {"de_DE.UTF-8", "C", nullptr, "LANGUAGE=pt_BR "},
    };
    for (const auto& c : cases) {
        testing::EnvGuard env;
        for (const auto& [name, value] :
             {std::pair{"LC_ALL", c.lc_all}, {"LC_MESSAGES", c.lc_messages}, {"LANG", c.lang}}) {
            // Unsetting is needed because the guard's constructor clears just the proxy variables;
            // the machine's own LANG would otherwise decide the row.
            if (value)
                env.set(name, value);
            else
                env.unset(name);
        }
        EXPECT_EQ(settings_text(), c.settings)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace zev
