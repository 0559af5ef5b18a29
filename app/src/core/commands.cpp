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

std::optional<std::string> apelido_of(const nlohmann::json& args) {
    const auto member = args.find("apelido");
    if (member == args.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

// The reply, after telling `named` the nickname of the server that answered.
Respond naming(Respond respond, Commands::Named named, std::optional<std::string> apelido) {
    if (!named || !apelido) return respond;
    return [respond = std::move(respond), named = std::move(named),
            apelido = std::move(*apelido)](Reply reply) {
        const auto base = reply.value.is_object() ? reply.value.find("base") : reply.value.end();
        if (reply.ok && base != reply.value.end() && base->is_string()) {
            named(base->get_ref<const std::string&>(), apelido);
        }
        respond(std::move(reply));
    };
}

}  // namespace

nlohmann::json constant_answers() {
    return {{"produto", kRoleKey}};
}

Commands::Commands(PostToUi post, Probe probe, Named named)
    : post_(std::move(post)), probe_(std::move(probe)), named_(std::move(named)) {}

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
    respond = naming(std::move(respond), named_, apelido_of(args));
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
