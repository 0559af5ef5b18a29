#include "core/commands.hpp"

#include <optional>

#include "core/identity.hpp"

namespace zev {

std::string not_allowed_error(std::string_view command) {
    return "Comando não permitido nesta página: " + std::string(command);
}

std::string unknown_command_error(std::string_view command) {
    return "Comando desconhecido: " + std::string(command);
}

bool is_local_origin(std::string_view origin) {
    return origin == kLocalOrigin;
}

namespace {

// The text of `endereco`. A NUL cannot be part of an address, and the HTTP client would take
// the text as ending there.
std::optional<std::string> endereco_of(const nlohmann::json& args) {
    if (!args.is_object()) return std::nullopt;
    const auto member = args.find("endereco");
    if (member == args.end() || !member->is_string()) return std::nullopt;
    const auto& text = member->get_ref<const std::string&>();
    if (text.find('\0') != std::string::npos) return std::nullopt;
    return text;
}

}  // namespace

nlohmann::json constant_answers() {
    return {{"produto", kRoleKey}};
}

Commands::Commands(PostToUi post, Probe probe) : post_(std::move(post)), probe_(std::move(probe)) {}

bool Commands::dispatch(std::string_view name, const nlohmann::json& args, Respond respond) {
    if (name == "produto") {
        respond({true, kRoleKey});
        return true;
    }
    if (name != "testar_servidor") return false;

    const std::optional<std::string> endereco = endereco_of(args);
    if (!endereco) {
        respond({false, kArgumentError});
        return true;
    }
    worker_.submit([text = *endereco, probe = probe_, post = post_,
                    respond = std::move(respond)](std::stop_token stop) mutable {
        // An abandoned probe still posts: once the run loop has ended, the post never runs.
        Reply reply = probe(text, stop);
        post([respond = std::move(respond), reply = std::move(reply)]() mutable {
            respond(std::move(reply));
        });
    });
    return true;
}

}  // namespace zev
