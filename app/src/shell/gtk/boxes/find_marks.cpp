/*
 * Turns the find bar's text into highlight ranges inside the page and brings two numbers back. The
 * script joins the page's text nodes into one string, searches it in lower case and maps each hit
 * back to node positions, so a match may span several elements. The range whose ends equal the
 * page's selection becomes the current one. mark_matches sends the text through the page's
 * channel, and the script's two-element array returns later to a callback, which a cancelled
 * request never reaches.
 */
#include "shell/gtk/boxes/find_marks.hpp"

#include <nlohmann/json.hpp>

#include <string>

#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

// Called with the text; returns [current, total]. At most 1000 marks.
constexpr std::string_view kMarkScript = R"js(function (texto) {
const todos = "zev-localizar", atual = "zev-localizar-atual";
if (!window.CSS || !CSS.highlights || !document.body) return [0, 0];
// The marks' colours: a sheet of this world's own, adopted by the document (again, if the
// page replaced the document's adopted sheets).
if (!document.zevMarcas) {
  document.zevMarcas = new CSSStyleSheet();
  document.zevMarcas.replaceSync(
    "::highlight(zev-localizar) { background-color: #ffd54a; color: #000; }" +
    "::highlight(zev-localizar-atual) { background-color: #ff8c1a; color: #000; }");
}
if (!document.adoptedStyleSheets.includes(document.zevMarcas))
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, document.zevMarcas];
// Emptied first: the engine draws the page again for ranges taken out of a mark, but not for
// a mark taken out of the document's list.
for (const nome of [todos, atual]) {
  const marca = CSS.highlights.get(nome);
  if (marca) marca.clear();
  CSS.highlights.delete(nome);
}
if (!texto) return [0, 0];
const nos = [], inicios = [];
let tudo = "";
const andar = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
  acceptNode(n) {
    const pai = n.parentElement;
    return !pai || pai.closest("script, style, noscript, template")
      ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
  },
});
for (let n = andar.nextNode(); n; n = andar.nextNode()) {
  nos.push(n);
  inicios.push(tudo.length);
  tudo += n.data;
}
// Lower case keeps the length of the texts that the engine's case folding matches.
const onde = tudo.toLowerCase(), alvo = texto.toLowerCase();
if (onde.length !== tudo.length) return [0, 0];
const ponto = (i) => {
  let a = 0, b = nos.length - 1;
  while (a < b) {
    const m = (a + b + 1) >> 1;
    if (inicios[m] <= i) a = m; else b = m - 1;
  }
  return [nos[a], i - inicios[a]];
};
const faixas = [];
for (let i = onde.indexOf(alvo); i >= 0 && faixas.length < 1000; i = onde.indexOf(alvo, i + alvo.length)) {
  const r = document.createRange();
  r.setStart(...ponto(i));
  const [fim, deslocamento] = ponto(i + alvo.length - 1);
  r.setEnd(fim, deslocamento + 1);
  faixas.push(r);
}
const sel = getSelection();
const escolhida = sel.rangeCount ? sel.getRangeAt(0) : null;
const indice = escolhida ? faixas.findIndex((r) =>
  r.compareBoundaryPoints(Range.START_TO_START, escolhida) === 0 &&
  r.compareBoundaryPoints(Range.END_TO_END, escolhida) === 0) : -1;
CSS.highlights.set(todos, new Highlight(...faixas.filter((_, i) => i !== indice)));
if (indice >= 0) CSS.highlights.set(atual, new Highlight(faixas[indice]));
return [indice + 1, faixas.length];
})js";

// Offsets found in the joined string become (node, offset) pairs by binary search over the nodes'
// start offsets. With nodes "foo" and "bar" starting at 0 and 3, the match "ob" at 2 starts at
// offset 2 of the first node and ends at offset 1 of the second.
const PageOperation kMarkMatches = {"mark-matches", kMarkScript};

namespace {

// An absent or non-number element counts as 0, so a malformed answer reads as no match.
unsigned item(JSCValue* array, unsigned index) {
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(array, index));
    return value && jsc_value_is_number(value.get())
               ? static_cast<unsigned>(jsc_value_to_int32(value.get()))
               : 0;
}

}  // namespace

// `data` must stay valid until `counted` runs or `cancellable` is cancelled.
void mark_matches(WebKitWebView* view, std::string_view text, GCancellable* cancellable,
                  MarksCounted counted, void* data) {
    // Invalid UTF-8 is replaced, since the default handler of dump would throw on it.
    const std::string args = nlohmann::json(std::string(text))
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ask_page(
        view, kMarkMatches.name, args,
        [held = GObjectPtr<GCancellable>::retain(cancellable), counted, data](JSCValue* value) {
            // Checked before `data` is used, as its owner may be gone after cancelling.
            if (g_cancellable_is_cancelled(held.get())) return;
            const bool answered = value && jsc_value_is_array(value);
            // With the selection on the second of three matches this passes 2 and 3; with no array
            // in the answer, 0 and 0.
            counted(answered ? item(value, 0) : 0, answered ? item(value, 1) : 0, data);
        });
}

}  // namespace zev::shell::gtk
