// Decoding a bridge call: admission by origin before anything else is read, the size limit,
// and arguments nested too deep for the copies and writes that follow.
#include "core/bridge_message.hpp"

#include <gtest/gtest.h>

#include "core/json_depth.hpp"

namespace {

using namespace zev;

constexpr std::string_view kLocal = "zev://localhost";
const std::string kRemote = "http://127.0.0.1:8080";

bool local_only(std::string_view origin) {
    return origin == kLocal;
}

std::string message(std::string_view origin, std::string_view command, std::string_view args) {
    return std::string(origin) + "\n" + std::string(command) + "\n" + std::string(args);
}

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(BridgeMessage, AnAdmittedCallCarriesItsCommandAndArguments) {
    const DecodedCall decoded = decode_bridge_message(
        message(kLocal, "testar_servidor", R"({"endereco":"a\nb"})"), local_only);
    ASSERT_TRUE(decoded.admitted) << decoded.refusal;
    EXPECT_EQ(decoded.call.command, "testar_servidor");
    EXPECT_EQ(decoded.call.args, nlohmann::json({{"endereco", "a\nb"}}));

    const DecodedCall deepest =
        decode_bridge_message(message(kLocal, "produto", nested(kMaxJsonDepth)), local_only);
    EXPECT_TRUE(deepest.admitted) << deepest.refusal;
}

struct RefusalCase {
    const char* name;
    std::string message;
    std::string refusal;
};

std::vector<RefusalCase> refusal_cases() {
    const std::string invalid(kInvalidCall);
    const std::string deep = nested(kMaxJsonDepth + 1);
    const std::string huge = R"({"endereco":")" + std::string(kMaxCallBytes, 'x') + "\"}";
    return {
        // From another origin, the arguments are never looked at, however they are made.
        {"remote", message(kRemote, "produto", "{}"),
         "Comando não permitido nesta página: produto"},
        {"remote_deep", message(kRemote, "produto", deep),
         "Comando não permitido nesta página: produto"},
        {"remote_not_json", message(kRemote, "testar_servidor", "{"),
         "Comando não permitido nesta página: testar_servidor"},
        {"empty_origin", message("", "produto", "{}"),
         "Comando não permitido nesta página: produto"},
        {"remote_huge", message(kRemote, "produto", huge), invalid},
        {"local_huge", message(kLocal, "produto", huge), invalid},
        {"local_deep", message(kLocal, "produto", deep), invalid},
        {"local_not_json", message(kLocal, "produto", "{"), invalid},
        {"local_two_values", message(kLocal, "produto", "{} {}"), invalid},
        {"local_nul", message(kLocal, "produto", std::string("\"a\0b\"", 5)), invalid},
        {"no_parts", "", invalid},
        {"no_command", std::string(kLocal), invalid},
        {"no_arguments", std::string(kLocal) + "\nproduto", invalid},
    };
}

TEST(BridgeMessage, RefusedCallsAnswerWithTheirText) {
    for (const RefusalCase& c : refusal_cases()) {
        const DecodedCall decoded = decode_bridge_message(c.message, local_only);
        EXPECT_FALSE(decoded.admitted) << c.name;
        EXPECT_EQ(decoded.refusal, c.refusal) << c.name;
    }
}

}  // namespace
