/*
 * Reads the locale variables, rewrites a locale name as a language tag, and lists the settings for
 * library messages. The settings are only returned; nothing here changes the environment.
 */
#include "core/languages.hpp"

#include <cstdlib>

namespace zev {

namespace {

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_tag_part(std::string_view part) {
    if (part.empty() || part.size() > 8) return false;
    for (char c : part)
        if (!is_letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

bool is_plain_c(std::string_view locale) {
    return locale.empty() || locale == "C" || locale == "POSIX";
}

// An empty variable counts as unset. The pointer belongs to the environment, so messages_locale
// returns a copy of the text.
const char* set_value(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? value : nullptr;
}

}  // namespace

std::string language_tag(std::string_view locale) {
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t underscore = name.find('_');
    const std::string_view language = name.substr(0, underscore);
    const std::string_view region =
        underscore == std::string_view::npos ? std::string_view{} : name.substr(underscore + 1);
    const bool names_language = language.size() >= 2 && language.size() <= 3 &&
                                is_tag_part(language) && language != "C" && language != "POSIX";
    if (!names_language || (!region.empty() && !is_tag_part(region)))
        return std::string(kDefaultLanguage);
    std::string tag;
    // Setting bit 0x20 lowers ASCII letters and leaves digits, which already have it, unchanged.
    for (char c : language)
        tag += static_cast<char>(c | 0x20);
    if (region.empty()) return tag;
    tag += '-';
    // Clearing that bit would damage digits ('4' would become 0x14), so only letters are raised:
    // "es_419" gives "es-419".
    for (char c : region)
        tag += is_letter(c) ? static_cast<char>(c & ~0x20) : c;
    return tag;
}

std::string messages_locale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = set_value(variable)) return value;
    return "";
}

std::vector<EnvironmentSetting> messages_language_settings() {
    std::vector<EnvironmentSetting> settings{{"LANGUAGE", std::string(kMessagesLanguage)}};
    // With only LANG=C set, this adds LC_MESSAGES. With LC_ALL=C, LC_ALL itself has to change,
    // because it overrides LC_MESSAGES.
    if (is_plain_c(messages_locale()))
        settings.push_back({set_value("LC_ALL") ? "LC_ALL" : "LC_MESSAGES", "C.UTF-8"});
    return settings;
}

}  // namespace zev
