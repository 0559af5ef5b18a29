// The two halves of the command bridge, injected into every frame at document start.
//
// The page half defines `window.zev.invoke(command, args)` in the page's own world and sends
// each call as a DOM event. The relay half lives in an isolated world that the page cannot
// reach: it stamps each call with the frame's own origin, posts it to the host's message
// handler (registered in that world only) and hands the reply back by another DOM event.
#pragma once

#include <string_view>

namespace zev::shell::gtk {

inline constexpr std::string_view kBridgeWorld = "zev-bridge";
inline constexpr std::string_view kBridgeHandler = "zev";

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
        text = JSON.stringify({ id: id, command: String(command), args: args === undefined ? null : args });
      } catch (error) { reject(String(error)); return; }
      pending.set(id, { resolve: resolve, reject: reject });
      window.dispatchEvent(new CustomEvent("zev-bridge-request", { detail: text }));
    });
  };
  Object.defineProperty(window, "zev", { value: Object.freeze({ invoke: invoke }) });
})();)js";

inline constexpr std::string_view kBridgeRelayScript = R"js((function () {
  var handler = window.webkit.messageHandlers.zev;
  var answer = function (id, ok, value) {
    var detail = JSON.stringify({ id: id, ok: ok, value: value });
    window.dispatchEvent(new CustomEvent("zev-bridge-reply", { detail: detail }));
  };
  window.addEventListener("zev-bridge-request", function (e) {
    var call;
    try { call = JSON.parse(e.detail); } catch (_) { return; }
    if (!call || typeof call.id !== "number") return;
    var message = JSON.stringify({ origin: location.origin, command: call.command, args: call.args });
    handler.postMessage(message).then(function (text) {
      var reply = JSON.parse(text);
      answer(call.id, reply.ok === true, reply.value);
    }, function (error) {
      answer(call.id, false, String(error && error.message || error));
    });
  });
})();)js";

}  // namespace zev::shell::gtk
