/*
 * Takes the relay's messages, has each decoded and admitted, and passes admitted calls to the
 * app's command handler. A shared PendingReply travels with the call, so the handler may answer
 * during the call or after the signal has returned. Refusals, unknown commands and results all go
 * back through that object as the same JSON envelope.
 */
#include "shell/gtk/engine/bridge.hpp"

#include <memory>
#include <string>

#include "core/bridge_message.hpp"
#include "core/identity.hpp"
#include "shell/gtk/engine/bridge_scripts.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/engine/user_scripts.hpp"

namespace zev::shell::gtk {

namespace {

struct ReplyDeleter {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};

// Answers one page call exactly once; later answers are dropped.
class PendingReply {
  public:
    // Takes its own references to the reply and its context, since the signal's arguments are only
    // lent for the duration of the emission.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(GObjectPtr<JSCContext>::retain(context)) {}

    void answer(const Reply& reply) {
        if (!reply_) return;
        // The relay parses this text: {"ok":true,"value":3} resolves the page's promise with 3,
        // and a false "ok" rejects it. Invalid UTF-8 is replaced, because a strict dump would
        // throw.
        const nlohmann::ordered_json envelope = {{"ok", reply.ok}, {"value", reply.value}};
        const std::string text =
            envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        GObjectPtr<JSCValue> value =
            GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), text.c_str()));
        webkit_script_message_reply_return_value(reply_.get(), value.get());
        reply_.reset();
    }

  private:
    std::unique_ptr<WebKitScriptMessageReply, ReplyDeleter> reply_;
    GObjectPtr<JSCContext> context_;
};

void dispatch(const BridgeTarget& target, const std::shared_ptr<PendingReply>& pending,
              std::string_view message) {
    DecodedCall decoded = decode_bridge_message(message, target.configuration->admits);
    if (!decoded.admitted) {
        pending->answer({false, std::move(decoded.refusal)});
        return;
    }
    const CommandCall call{std::move(decoded.call.command), std::move(decoded.call.args)};
    // The copied pointer keeps the pending reply alive for as long as the handler holds on to
    // respond.
    Respond respond = [pending](Reply reply) { pending->answer(reply); };
    // A handler returning false means it does not know the command. If it has answered already,
    // this refusal is dropped.
    if (!(*target.commands) || !(*target.commands)(*target.app, call, std::move(respond)))
        pending->answer({false, unknown_command_error(call.name)});
}

void receive(const BridgeTarget& target, JSCValue* value, WebKitScriptMessageReply* reply) {
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    if (!jsc_value_is_string(value)) {
        pending->answer({false, std::string(kInvalidCall)});
        return;
    }
    // The relay posts nothing longer than the call limit, so this one copy is bounded.
    g_autofree char* text = jsc_value_to_string(value);
    // The view points into text, which is freed when this function returns, so it must not be kept
    // for a later answer.
    dispatch(target, pending, text ? std::string_view(text) : std::string_view());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    // No C++ exception may unwind through the C frames of GLib that call this handler.
    try {
        receive(*static_cast<const BridgeTarget*>(data), value, reply);
    } catch (...) {
        // Out of memory: the call stays unanswered rather than taking the process down.
    }
    // TRUE tells WebKit that the reply is taken care of, even when it comes later.
    return TRUE;
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, const BridgeTarget* target) {
    // The relay script and the handler must name the same world, or the relay would not find
    // messageHandlers.zev.
    const std::string world(kBridgeWorld);
    add_document_start_script(manager, kBridgePageScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    const std::string answers = target->configuration->local_answers.dump(
        -1, ' ', true, nlohmann::json::error_handler_t::replace);
    add_document_start_script(manager, relay_script(answers, kLocalOrigin),
                              WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, world.c_str());
    // Connected before the handler is registered, so that no message arrives without a receiver.
    // The detail after "::" must equal kBridgeHandler.
    g_signal_connect(manager, "script-message-with-reply-received::zev", G_CALLBACK(on_message),
                     const_cast<BridgeTarget*>(target));
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, std::string(kBridgeHandler).c_str(), world.c_str());
}

}  // namespace zev::shell::gtk
