// The script that runs at the start of every top-level document of every web view.
//
// It turns every scripted window opening with an address into a request for a new window (the
// target name is replaced by "_blank"); one without an address and the target "_self" opens
// nothing and gives the page its own window (`window.open("", "_self").close()` closes it). It
// turns plain main-button clicks on links with a named target into the same request, so that the
// host decides where the page goes.
#pragma once

#include <string_view>

namespace zev {

inline constexpr std::string_view kInitScript = R"js((function () {
  var abrir = window.open.bind(window);
  window.open = function (url, _nome, recursos) {
    if ((url === undefined || url === "") && _nome === "_self") return window;
    return abrir(url, "_blank", recursos);
  };
  document.addEventListener("click", function (e) {
    var a = e.target instanceof Element && e.target.closest("a[target]");
    if (!a || !a.href || /^_(self|top|parent|blank)$/.test(a.target)) return;
    if (e.defaultPrevented || e.button || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
    e.preventDefault();
    abrir(a.href, "_blank");
  }, true);
})();)js";

}  // namespace zev
