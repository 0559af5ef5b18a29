/*
 * Carries calls from page scripts to the application's commands and returns JSON text. Two scripts
 * are injected into the page, and messages to the registered handler reach on_message, then
 * receive, which checks the form, and dispatch, which checks the origin and runs the command. A
 * shared PendingReply goes along, so a command can answer at once or later.
 */
#include "shell/gtk/bridge.hpp"

#include <memory>
#include <string>

#include "shell/gtk/bridge_scripts.hpp"
#include "shell/gtk/gobject_ptr.hpp"

namespace zev::shell::gtk {

namespace {

constexpr std::string_view kMalformedCall = "Chamada inválida.";

struct ReplyDeleter {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};

// Answers one page call exactly once; later answers are dropped.
class PendingReply {
  public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(GObjectPtr<JSCContext>::retain(context)) {}

    void answer(const Reply& reply) {
        if (!reply_) return;
        const nlohmann::ordered_json envelope = {{"ok", reply.ok}, {"value", reply.value}};
        // Bytes that are not valid UTF-8 are replaced; the default handler would throw.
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

// A missing member and one of another type both give an empty string, so {"command": 5} is treated
// as a call with no name.
std::string string_member(const nlohmann::json& object, const char* name) {
    const auto member = object.find(name);
    return member != object.end() && member->is_string() ? member->get<std::string>() : "";
}

void dispatch(const BridgeTarget& target, const nlohmann::json& message,
              const std::shared_ptr<PendingReply>& pending) {
    const std::string origin = string_member(message, "origin");
    CommandCall call{string_member(message, "command"), nlohmann::json()};
    if (const auto args = message.find("args"); args != message.end()) call.args = *args;

    // Comes before the command lookup, so an origin that is not admitted gets the same kind of
    // error for known and unknown commands.
    if (!target.configuration->admits(origin)) {
        pending->answer({false, not_allowed_error(call.name)});
        return;
    }
    // The captured shared pointer keeps the reply alive for as long as the command holds on to
    // Respond.
    Respond respond = [pending](Reply reply) { pending->answer(reply); };
    // False is answered as an unknown command. `pending` is still held here for that; had the
    // command already replied, this answer would be dropped.
    if (!(*target.commands) || !(*target.commands)(*target.app, call, std::move(respond)))
        pending->answer({false, unknown_command_error(call.name)});
}

void receive(const BridgeTarget& target, JSCValue* value, WebKitScriptMessageReply* reply) {
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    if (!jsc_value_is_string(value)) {
        pending->answer({false, kMalformedCall});
        return;
    }
    g_autofree char* text = jsc_value_to_string(value);
    // Without exceptions, bad JSON gives a discarded value, which fails the object test below just
    // as "[1]" does.
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object()) {
        pending->answer({false, kMalformedCall});
        return;
    }
    dispatch(target, message, pending);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    try {
        receive(*static_cast<const BridgeTarget*>(data), value, reply);
    } catch (...) {
        // Out of memory: the call stays unanswered rather than taking the process down.
    }
    return TRUE;
}

// `source` is passed on as a C string, so the view has to end in a NUL. A null world means the
// page's own.
void add_script(WebKitUserContentManager* manager, std::string_view source, const char* world) {
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(source.data(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source.data(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace

// The target is not copied and has to outlive the manager's signal connection.
void install_bridge(WebKitUserContentManager* manager, const BridgeTarget* target) {
    const std::string world(kBridgeWorld);
    add_script(manager, kBridgePageScript, nullptr);
    add_script(manager, kBridgeRelayScript, world.c_str());
    // Connected before the handler is registered, so that no message arrives unheard.
    g_signal_connect(manager, "script-message-with-reply-received::zev", G_CALLBACK(on_message),
                     const_cast<BridgeTarget*>(target));
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, std::string(kBridgeHandler).c_str(), world.c_str());
}

}  // namespace zev::shell::gtk
