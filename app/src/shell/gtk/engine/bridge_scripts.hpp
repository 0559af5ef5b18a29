// The two halves of the command bridge, injected into every frame at document start.
//
// The page half defines `window.zev.invoke(command, args)` in the page's own world and sends
// each call as a DOM event. The relay half lives in an isolated world that the page cannot
// reach: it stamps each call with the frame's own origin, posts it to the host's message
// handler (registered in that world only) and hands the reply back by another DOM event.
//
// In the local origin's frames the relay also knows the answers that never change, and gives
// them itself, without a round trip to the host, to calls that carry no arguments. It tells
// those frames by its own frame's `location.origin`, the origin it stamps on every call and
// that the host's admission reads. Every other call, and every call of any other page, goes to
// the host's admission. (A second user script in the relay's world, even one the engine kept
// to the local origin's frames by an allow list, made the engine stop loading named pop-ups.)
#pragma once

#include <string>
#include <string_view>

namespace zev::shell::gtk {

inline constexpr std::string_view kBridgeWorld = "zev-bridge";
inline constexpr std::string_view kBridgeHandler = "zev";

// A request is the text "<id>\n<command>\n<JSON of args>"; the relay adds the frame's origin as
// a first line, checks the length (the host's kMaxCallBytes) and reads nothing else.
inline constexpr std::string_view kBridgePageScript = R"js((function () {
  if (Object.prototype.hasOwnProperty.call(window, "zev")) return;
  var pending = new Map(), next = 0;
  window.addEventListener("zev-bridge-reply", function (e) {
    var reply;
    try { reply = JSON.parse(e.detail); } catch (_) { return; }
    var call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    (reply.ok ? call.resolve : call.reject)(reply.value);
  });
  var invoke = function (command, args) {
    return new Promise(function (resolve, reject) {
      var id = ++next, text;
      try {
        text = id + "\n" + String(command) + "\n" + JSON.stringify(args === undefined ? null : args);
      } catch (error) { reject(String(error)); return; }
      pending.set(id, { resolve: resolve, reject: reject });
      window.dispatchEvent(new CustomEvent("zev-bridge-request", { detail: text }));
    });
  };
  Object.defineProperty(window, "zev", { value: Object.freeze({ invoke: invoke }) });
})();)js";

// The relay, as a function of the answers it gives by itself ({command: value}).
inline constexpr std::string_view kBridgeRelayFunction = R"js((function (known) {
  var handler = window.webkit.messageHandlers.zev;
  var has = Object.prototype.hasOwnProperty;
  var LIMIT = 1048576, INVALID = "Chamada inválida.";
  var answer = function (id, ok, value) {
    var detail = JSON.stringify({ id: id, ok: ok, value: value });
    window.dispatchEvent(new CustomEvent("zev-bridge-reply", { detail: detail }));
  };
  window.addEventListener("zev-bridge-request", function (e) {
    var text = e.detail;
    if (typeof text !== "string") return;
    var cut = text.indexOf("\n");
    if (cut < 1 || cut > 16) return;
    var id = Number(text.slice(0, cut));
    if (!Number.isSafeInteger(id)) return;
    if (text.length - cut > LIMIT) { answer(id, false, INVALID); return; }
    var call = text.slice(cut + 1), end = call.indexOf("\n"), args = call.slice(end + 1);
    if (end > 0 && has.call(known, call.slice(0, end)) && (args === "null" || args === "{}")) {
      answer(id, true, known[call.slice(0, end)]);
      return;
    }
    handler.postMessage(location.origin + "\n" + text.slice(cut + 1)).then(function (reply) {
      reply = JSON.parse(reply);
      answer(id, reply.ok === true, reply.value);
    }, function (error) {
      answer(id, false, String(error && error.message || error));
    });
  });
}))js";

// The relay's source: in frames of `origin` it gives the answers of `answers_json` (a JSON
// object) by itself, in every other frame none.
inline std::string relay_script(std::string_view answers_json, std::string_view origin) {
    return std::string(kBridgeRelayFunction) + "(location.origin === \"" + std::string(origin) +
           "\" ? " + std::string(answers_json) + " : {});";
}

}  // namespace zev::shell::gtk
