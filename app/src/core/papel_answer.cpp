#include "core/papel_answer.hpp"

#include <cctype>

#include "core/http_errors.hpp"
#include "core/utf8.hpp"

namespace zev {

namespace {

PapelOutcome not_a_server() {
    return {false, nullptr, kNaoServidorZev};
}

bool media_type_is_text(std::string_view content_type) {
    while (!content_type.empty() && (content_type.front() == ' ' || content_type.front() == '\t')) {
        content_type.remove_prefix(1);
    }
    constexpr std::string_view kText = "text/";
    if (content_type.size() < kText.size()) return false;
    for (std::size_t i = 0; i < kText.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(content_type[i])) != kText[i]) return false;
    }
    return true;
}

}  // namespace

PapelOutcome ler_papel(std::string_view text) {
    // nlohmann's reader skips a byte order mark and treats a NUL byte as the end of input;
    // neither belongs in a JSON text.
    if (text.starts_with("\xEF\xBB\xBF")) return not_a_server();
    if (text.find('\0') != std::string_view::npos) return not_a_server();
    // Nesting is bounded before the value is built, since copying and writing it recurse.
    if (json_depth(text) > kMaxJsonDepth) return not_a_server();
    nlohmann::ordered_json value =
        nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object()) return not_a_server();
    auto member = value.find("papel");
    if (member == value.end()) return not_a_server();
    return {true, std::move(*member), {}};
}

PapelOutcome julgar_resposta(std::string_view content_type, std::string body) {
    if (media_type_is_text(content_type)) {
        return ler_papel(utf8::replace_invalid(body, "?"));
    }
    if (!utf8::is_valid(body)) return {false, nullptr, kInvalidUtf8Text};
    return ler_papel(body);
}

}  // namespace zev
