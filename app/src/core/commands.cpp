#include "core/commands.hpp"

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

Commands::Commands(PostToUi post, Probe probe) : post_(std::move(post)), probe_(std::move(probe)) {}

bool Commands::dispatch(std::string_view name, const nlohmann::json& args, Respond respond) {
    if (name == "produto") {
        respond({true, kRoleKey});
        return true;
    }
    if (name != "testar_servidor") return false;

    const auto endereco = args.is_object() ? args.find("endereco") : args.end();
    if (!args.is_object() || endereco == args.end() || !endereco->is_string()) {
        respond({false, kArgumentError});
        return true;
    }
    worker_.submit([text = endereco->get<std::string>(), probe = probe_, post = post_,
                    respond = std::move(respond)]() mutable {
        Reply reply = probe(text);
        post([respond = std::move(respond), reply = std::move(reply)]() mutable {
            respond(std::move(reply));
        });
    });
    return true;
}

}  // namespace zev
