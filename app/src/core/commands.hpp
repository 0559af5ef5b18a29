// The host commands that the chooser page calls, and who may call them.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/serial_worker.hpp"

namespace zev {

// The answer to one command call: fulfilled (ok) or rejected, with one JSON value.
struct Reply {
    bool ok = false;
    nlohmann::ordered_json value;
};
using Respond = std::function<void(Reply)>;
// Runs a function on the user-interface thread; callable from any thread.
using PostToUi = std::function<void(std::function<void()>)>;

inline constexpr std::string_view kArgumentError =
    "Argumento inválido: endereco precisa ser um texto.";
std::string not_allowed_error(std::string_view command);
std::string unknown_command_error(std::string_view command);

// Only pages of the app's own origin may call the host commands.
bool is_local_origin(std::string_view origin);

// The commands whose answer never changes, as {command: value}: the local origin's pages may
// get them without a call to the host. Commands::dispatch gives the same answers.
nlohmann::json constant_answers();

// Dispatches `produto` and `testar_servidor`. Probes run on a background thread, one at a time
// in arrival order; their replies are handed back through `post`. Destroying the commands
// abandons the running probe and ends that thread before returning.
class Commands {
  public:
    using Probe = std::function<Reply(std::string_view endereco, std::stop_token stop)>;
    // The chooser page names the server it opens: a `testar_servidor` call that carries
    // `apelido` as text and is fulfilled gives the result's base URL and that nickname (maybe
    // empty), on the user-interface thread, just before the reply.
    using Named = std::function<void(std::string_view base, std::string_view apelido)>;

    // `probe` runs `testar_servidor` itself (see testar_servidor.hpp), on the worker thread;
    // it ends early once `stop` is requested, which the destructor does.
    Commands(PostToUi post, Probe probe, Named named = {});

    // Returns false, and does not call `respond`, when `name` is not one of these commands.
    bool dispatch(std::string_view name, const nlohmann::json& args, Respond respond);

  private:
    PostToUi post_;
    Probe probe_;
    Named named_;
    SerialWorker worker_;
};

}  // namespace zev
