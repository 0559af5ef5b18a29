#include "core/address.hpp"

#include <gtest/gtest.h>

#include "core/utf8.hpp"

namespace {

struct Case {
    std::string endereco;
    std::string base;
};

const Case kCases[] = {
    {"192.168.1.140", "http://192.168.1.140:8080"},
    {"  192.168.1.140  ", "http://192.168.1.140:8080"},
    {"192.168.1.140///", "http://192.168.1.140:8080"},
    {"192.168.1.140:9000", "http://192.168.1.140:9000"},
    {"http://192.168.1.140:8080/", "http://192.168.1.140:8080"},
    {"https://servidor", "https://servidor:8080"},
    {"HTTP://Servidor", "HTTP://Servidor:8080"},
    {"ftp://servidor", "ftp://servidor:8080"},
    {"servidor/tela", "http://servidor/tela:8080"},
    {"servidor:80/tela", "http://servidor:80/tela"},
    {"http://servidor/a:b", "http://servidor/a:b"},
    {"[fe80::1]", "http://[fe80::1]"},
    {"", "http://:8080"},
    {"   ", "http://:8080"},
    {"/", "http://:8080"},
    {"a / ", "http://a :8080"},
    {"http://a://b", "http://a://b:8080"},
    {"\u00A0servidor\u3000", "http://servidor:8080"},
    {"user:senha@servidor", "http://user:senha@servidor"},
    // Every White_Space character goes, at both ends.
    {"\t\n\v\f\r \u0085\u1680\u2000\u200A\u2028\u2029\u202F\u205F servidor \u3000\u2005",
     "http://servidor:8080"},
    // Characters outside White_Space stay, even when they look blank.
    {"\uFEFFservidor", "http://\uFEFFservidor:8080"},
    {"\x1Cservidor\x1F", "http://\x1Cservidor\x1F:8080"},
    {"\u200Bservidor", "http://\u200Bservidor:8080"},
    // Inner white space stays; white space left after the slashes are stripped stays.
    {"ser vidor", "http://ser vidor:8080"},
    {"servidor /// ", "http://servidor :8080"},
    // A colon after a second "://" does not count as a port.
    {"http://a://b:1", "http://a://b:1:8080"},
    {"://", "http://:"},  // the slashes go first, leaving ":"
    {"servidor?a=1", "http://servidor?a=1:8080"},
    {"servidor#x:y", "http://servidor#x:y"},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.endereco << '"';
}

class Normalise : public ::testing::TestWithParam<Case> {};

TEST_P(Normalise, GivesTheBaseUrl) {
    EXPECT_EQ(zev::normalizar_endereco(GetParam().endereco), GetParam().base);
}

TEST_P(Normalise, IsStableOnItsOwnResultUnlessASecondSeparatorHoldsNoColon) {
    const std::string once = zev::normalizar_endereco(GetParam().endereco);
    const std::string twice = zev::normalizar_endereco(once);
    const auto after = once.find("://") + 3;
    const auto second = once.find("://", after);
    const bool unstable = second != std::string::npos &&
                          once.substr(after, second - after).find(':') == std::string::npos;
    if (unstable)
        EXPECT_EQ(twice, once + ":8080");
    else
        EXPECT_EQ(twice, once);
}

INSTANTIATE_TEST_SUITE_P(Table, Normalise, ::testing::ValuesIn(kCases));

TEST(Normalise, ReplacesMalformedUtf8SoTheBaseUrlIsAlwaysUtf8) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"serv\xFFidor", "http://serv\uFFFDidor:8080"},
        {"\xC3", "http://\uFFFD:8080"},                        // truncated sequence
        {"\xC0\xAF", "http://\uFFFD\uFFFD:8080"},              // overlong "/" is not a slash
        {"\xED\xA0\x80x", "http://\uFFFD\uFFFD\uFFFDx:8080"},  // surrogate
        {" \xC2", "http://\uFFFD:8080"},                       // half of U+00A0 is not space
    };
    for (const auto& c : cases) {
        const std::string base = zev::normalizar_endereco(c.in);
        EXPECT_EQ(base, c.out);
        EXPECT_TRUE(zev::utf8::is_valid(base));
    }
}

TEST(Normalise, HandlesLongInputsWithoutQuadraticBlowUp) {
    const std::string input = std::string(100000, ' ') + "servidor" + std::string(100000, '/');
    EXPECT_EQ(zev::normalizar_endereco(input), "http://servidor:8080");
}

}  // namespace
