/*
 * Checks how text from outside is made fit to show: window_title_text() and one_line() keep it on
 * one line and within a length, plain_lines() keeps line breaks, and escaped_markup() turns markup
 * characters into entities.
 */
#include "core/plain_text.hpp"

#include <gtest/gtest.h>

namespace zev {
namespace {

std::string repeated(std::string_view part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

TEST(WindowTitleText, DropsControlCharactersAndKeepsOneLine) {
    // Tab, CR and LF each become a space, so CR LF gives two. Other control characters vanish, but
    // the printable rest of an escape sequence stays. Each invalid byte becomes one U+FFFD.
    const struct {
        std::string title;
        std::string shown;
    } cases[] = {
        {"Escala de março", "Escala de março"},
        {"Alerta\a\a\a", "Alerta"},                                                // BEL
        {"\x1b]0;outra janela\a\x1b[31mvermelho", "]0;outra janela[31mvermelho"},  // ESC
        {"linha\num\r\ndois\tfim", "linha um  dois fim"},
        {"  espaços  ", "  espaços  "},
        {"c1\u0085\u009b\u0090fim\x7f", "c1fim"},  // NEL, CSI, DCS, DEL
        {"inválido \xff\xfe", "inválido \uFFFD\uFFFD"},
        {"\a\x1b", ""},
        {"seta \u2192 ok", "seta \u2192 ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_title_text(c.title), c.shown) << c.title;
}

TEST(WindowTitleText, CutsALongTitleAtACharacterWithAnEllipsis) {
    // The limit counts characters, not bytes, and includes the ellipsis: a title of exactly that
    // length is left whole.
    EXPECT_EQ(window_title_text(repeated("a", kMaxTitleCharacters)),
              repeated("a", kMaxTitleCharacters));
    EXPECT_EQ(window_title_text(repeated("a", 5000)),
              repeated("a", kMaxTitleCharacters - 1) + "\u2026");
    EXPECT_EQ(window_title_text(repeated("ç", 300)),
              repeated("ç", kMaxTitleCharacters - 1) + "\u2026");
    // Four characters and the ellipsis make five; the space before it is not trimmed.
    EXPECT_EQ(one_line("abc def", 5), "abc \u2026");
}

TEST(PlainLines, KeepsLineBreaksOnly) {
    EXPECT_EQ(plain_lines("um\ndois\x1b[0m\ttrês\r", 100), "um\ndois[0m três ");
}

TEST(EscapedMarkup, WritesEveryMarkupCharacterAsAnEntity) {
    // The ampersands of the new entities must not be escaped again, or &lt; would become &amp;lt;.
    EXPECT_EQ(escaped_markup("<b>Fim</b> & \"bloco\" 'A'"),
              "&lt;b&gt;Fim&lt;/b&gt; &amp; &quot;bloco&quot; &#39;A&#39;");
    EXPECT_EQ(escaped_markup("sem marcação"), "sem marcação");
}

}  // namespace
}  // namespace zev
