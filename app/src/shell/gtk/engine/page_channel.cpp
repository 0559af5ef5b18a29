#include "shell/gtk/engine/page_channel.hpp"

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/engine/user_scripts.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kWorld = "zev-channel";
constexpr const char* kHandler = "zevcanal";
constexpr const char* kChannelKey = "zev-page-channel";
// What the host answers an open message that is no longer the page's way in: a newer one is
// open, or its document has gone (a document in the page cache comes back with a new one).
constexpr const char* kStandDown = R"({"id":-1})";

// The page's half. A message is "<document>\n<id>\n<JSON of the result>", where the document
// is a random name of its own; id 0 when the document starts or comes back from the page
// cache, with its address instead of a result. Its reply is the next request,
// {"id": n, "op": name, "args": value}. A document in the page cache answers nothing.
constexpr std::string_view kChannelScript = R"js((function (operations) {
  var handler = window.webkit.messageHandlers.zevcanal;
  var has = Object.prototype.hasOwnProperty;
  var name = Math.random().toString(36).slice(2) + Date.now().toString(36);
  var hidden = false;
  var post = function (text) { handler.postMessage(name + "\n" + text).then(run, function () {}); };
  var send = function (id, value) {
    var text;
    try { text = JSON.stringify(value === undefined ? null : value); } catch (_) { text = "null"; }
    post(id + "\n" + (text === undefined ? "null" : text));
  };
  var start = function () { post("0\n" + location.href); };
  var run = function (request) {
    var asked;
    try { asked = JSON.parse(request); } catch (_) { return; }
    if (hidden || !asked || typeof asked.id !== "number" || asked.id <= 0) return;
    var value = null;
    if (has.call(operations, asked.op)) {
      try { value = operations[asked.op](asked.args); } catch (_) { value = null; }
    }
    send(asked.id, value);
  };
  addEventListener("pagehide", function (e) { if (e.isTrusted && e.persisted) hidden = true; });
  addEventListener("pageshow", function (e) {
    if (e.isTrusted && e.persisted) { hidden = false; start(); }
  });
  start();
}))js";

struct ReplyDeleter {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};
using OpenMessage = std::unique_ptr<WebKitScriptMessageReply, ReplyDeleter>;

struct Request {
    unsigned id;
    std::string text;
    PageAnswer answer;
};

struct Channel {
    WebKitWebView* view;    // owns the channel
    std::string document;   // the name of the document that the channel reaches, once it spoke
    guint64 committed = 0;  // when its document was committed, in commit order
    OpenMessage open;
    GObjectPtr<JSCContext> context;  // where the replies' values are made
    std::optional<Request> out;
    gint64 out_since = 0;
    std::deque<Request> waiting;
    unsigned last_id = 0;
};

Channel* channel_of(WebKitWebView* view) {
    return static_cast<Channel*>(g_object_get_data(G_OBJECT(view), kChannelKey));
}

// The engine gives a pop-up's documents its opener's content manager, so a message names no
// view: every open channel is here.
std::vector<Channel*>& channels() {
    static std::vector<Channel*> all;
    return all;
}

Channel* channel_named(std::string_view document) {
    for (Channel* channel : channels())
        if (channel->document == document) return channel;
    return nullptr;
}

// The view that a new document speaks from: of the views whose document has not spoken yet,
// the one that shows its address and committed first.
Channel* channel_showing(std::string_view address) {
    Channel* found = nullptr;
    for (Channel* channel : channels()) {
        const char* uri = webkit_web_view_get_uri(channel->view);
        if (channel->document.empty() && uri && address == uri &&
            (!found || channel->committed < found->committed))
            found = channel;
    }
    return found;
}

guint64 next_commit() {
    static guint64 last = 0;
    return ++last;
}

void reply(Channel& channel, const std::string& text) {
    if (!channel.open) return;
    GObjectPtr<JSCValue> value =
        GObjectPtr<JSCValue>::adopt(jsc_value_new_string(channel.context.get(), text.c_str()));
    webkit_script_message_reply_return_value(channel.open.get(), value.get());
    channel.open.reset();
}

void send_next(Channel& channel) {
    if (!channel.open || channel.out || channel.waiting.empty()) return;
    channel.out = std::move(channel.waiting.front());
    channel.waiting.pop_front();
    channel.out_since = g_get_monotonic_time();
    reply(channel, channel.out->text);
}

// The answer due to the request that is out, which is out no more.
PageAnswer take_out(Channel& channel) {
    PageAnswer answer = std::move(channel.out->answer);
    channel.out.reset();
    channel.out_since = 0;
    return answer;
}

// The request that is out gets no answer: its document has gone.
void drop_out(Channel& channel) {
    if (!channel.out) return;
    if (PageAnswer answer = take_out(channel)) answer(nullptr);
}

void answer_request(Channel& channel, unsigned id, std::string_view json) {
    if (!channel.out || channel.out->id != id) {
        send_next(channel);
        return;
    }
    PageAnswer answer = take_out(channel);
    const std::string text(json);
    g_autoptr(JSCValue) result = jsc_value_new_from_json(channel.context.get(), text.c_str());
    send_next(channel);
    if (answer) answer(result);
}

void receive(JSCValue* value, WebKitScriptMessageReply* message) {
    if (!jsc_value_is_string(value)) return;
    g_autofree char* text = jsc_value_to_string(value);
    const std::string_view body = text ? text : "";
    const size_t first = body.find('\n');
    const size_t second = first == std::string_view::npos ? first : body.find('\n', first + 1);
    if (second == std::string_view::npos) return;
    const std::string_view document = body.substr(0, first);
    const std::string_view rest = body.substr(second + 1);
    const unsigned id = static_cast<unsigned>(
        g_ascii_strtoull(std::string(body.substr(first + 1)).c_str(), nullptr, 10));
    Channel* channel = channel_named(document);
    if (!channel && id == 0) {
        channel = channel_showing(rest);
        if (channel) channel->document = std::string(document);
    }
    if (!channel) {
        // Not the document of any view (an old one): it stands down.
        OpenMessage stray(webkit_script_message_reply_ref(message));
        GObjectPtr<JSCValue> no = GObjectPtr<JSCValue>::adopt(
            jsc_value_new_string(jsc_value_get_context(value), kStandDown));
        webkit_script_message_reply_return_value(stray.get(), no.get());
        return;
    }
    reply(*channel, kStandDown);
    channel->open = OpenMessage(webkit_script_message_reply_ref(message));
    channel->context = GObjectPtr<JSCContext>::retain(jsc_value_get_context(value));
    if (id == 0) {
        drop_out(*channel);  // the document started again
        send_next(*channel);
        return;
    }
    answer_request(*channel, id, rest);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* message,
                    gpointer) {
    try {
        receive(value, message);
    } catch (...) {
        // Out of memory: the message stays unanswered.
    }
    return TRUE;
}

// The engine commits a document before its scripts run: the open message is the old one's.
void forget_document(Channel& channel) {
    channel.document.clear();
    reply(channel, kStandDown);
    drop_out(channel);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    if (Channel* channel = channel_of(view)) {
        forget_document(*channel);
        channel->committed = next_commit();
    }
}

void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    if (Channel* channel = channel_of(view)) forget_document(*channel);
}

std::string channel_script(const std::vector<PageOperation>& operations) {
    std::string known = "{ping: function () { return null; }";
    for (const PageOperation& operation : operations) {
        known += ", \"" + std::string(operation.name) + "\": " + std::string(operation.source);
    }
    return std::string(kChannelScript) + "(" + known + "});";
}

}  // namespace

void install_page_channel(WebKitUserContentManager* manager,
                          const std::vector<PageOperation>& operations) {
    add_document_start_script(manager, channel_script(operations),
                              WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, kWorld);
    const std::string signal = std::string("script-message-with-reply-received::") + kHandler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandler,
                                                                           kWorld);
}

void open_page_channel(WebKitWebView* view) {
    auto* channel = new Channel;
    channel->view = view;
    channels().push_back(channel);
    g_object_set_data_full(G_OBJECT(view), kChannelKey, channel, [](gpointer c) {
        std::erase(channels(), static_cast<Channel*>(c));
        delete static_cast<Channel*>(c);
    });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), nullptr);
}

void ask_page(WebKitWebView* view, std::string_view operation, std::string_view args_json,
              PageAnswer answer) {
    Channel* channel = channel_of(view);
    if (!channel) {
        if (answer) answer(nullptr);
        return;
    }
    const unsigned id = ++channel->last_id;
    std::string text = "{\"id\":" + std::to_string(id) + ",\"op\":\"" + std::string(operation) +
                       "\",\"args\":" + std::string(args_json) + "}";
    channel->waiting.push_back({id, std::move(text), std::move(answer)});
    send_next(*channel);
}

bool page_channel_open(WebKitWebView* view) {
    const Channel* channel = channel_of(view);
    return channel && !channel->document.empty();
}

gint64 page_unanswered_since(WebKitWebView* view) {
    const Channel* channel = channel_of(view);
    return channel ? channel->out_since : 0;
}

}  // namespace zev::shell::gtk
