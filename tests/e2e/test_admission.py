"""Which pages may call the host commands: the local origin only. Every refused call must
leave no trace on the network: the fake servers below also answer /api/papel, and must never
see it requested."""

import contextlib
import json
import os
import signal
import time
import urllib.parse

import pytest

from harness.app import LOCAL_ORIGIN, LOCAL_PAGE
from harness.servers import PAPEL_PATH, Held, Reply, json_reply
from harness.xserver import wait_until

REFUSED = "Comando não permitido nesta página: {}"

# Calls made at load time by the remote pages below; results go to window.resultados (top
# page) or to the parent by postMessage (frame).
_CALLS = """
const BASE = location.origin;
const chamadas = [["produto", {}], ["testar_servidor", {endereco: BASE}],
                  ["testar_servidor", {endereco: "127.0.0.1:" + location.port}],
                  ["nao_existe", {}]];
const plain = (v) => typeof v === "string" ? v : {tipo: typeof v, json: JSON.stringify(v)};
const todas = Promise.all(chamadas.map(([c, a]) => {
  try {
    return window.zev.invoke(c, a).then((v) => [c, {ok: v}], (e) => [c, {erro: plain(e)}]);
  } catch (e) {
    return [c, {lancou: String(e)}];
  }
}));
"""

REMOTE_PAGE = ("<!doctype html><title>Servidor</title><script>" + _CALLS +
               "todas.then((r) => { window.resultados = r; });</script>")

FRAME_PAGE = ("<!doctype html><title>Quadro</title><script>" + _CALLS +
              "todas.then((r) => parent.postMessage(JSON.stringify(r), '*'));</script>")

HAMMER_PAGE = """<!doctype html><title>Martelo</title><script>
window.enviados = 0;
function rajada(n) {
  for (let i = 0; i < n; i++) {
    window.zev.invoke("testar_servidor", {endereco: location.origin}).catch(() => {});
    window.zev.invoke("produto").catch(() => {});
    window.enviados++;
  }
}
rajada(100);
setInterval(() => rajada(20), 0);
addEventListener("beforeunload", () => rajada(300));
addEventListener("pagehide", () => rajada(300));
</script>"""


def hostile_server(servers):
    return servers.zev(json_reply({"papel": "gc"}), pages={
        "/servidor.html": Reply(body=REMOTE_PAGE),
        "/quadro.html": Reply(body=FRAME_PAGE),
        "/martelo.html": Reply(body=HAMMER_PAGE),
    })


def expected_refusals():
    names = ["produto", "testar_servidor", "testar_servidor", "nao_existe"]
    return [[n, {"erro": REFUSED.format(n)}] for n in names]


def drain_probes(page, servers):
    """Probes run one at a time in arrival order: once a local probe sent after everything
    else has been answered, no earlier call can still reach the network."""
    witness = servers.zev(json_reply({"papel": "gc"}))
    if not page.location().startswith(LOCAL_ORIGIN):
        page.go(LOCAL_PAGE)
    answer = page.invoke("testar_servidor", {"endereco": witness.base})
    assert answer == {"ok": {"base": witness.base, "papel": "gc"}}


def test_remote_page_sees_the_bridge_but_every_call_is_refused(page, servers):
    server = hostile_server(servers)
    page.go(server.url("/servidor.html"))
    assert page.script("return typeof window.zev.invoke") == "function"

    results = wait_until(lambda: page.script("return window.resultados"), 10,
                         what="the remote page's own calls to settle")
    assert results == expected_refusals()
    # The same calls made from outside the page's own scripts.
    assert page.invoke("produto") == {"erro": REFUSED.format("produto")}
    assert page.invoke("testar_servidor", {"endereco": server.base}) == {
        "erro": REFUSED.format("testar_servidor")}

    drain_probes(page, servers)
    assert PAPEL_PATH not in server.paths()


def test_remote_frame_inside_the_local_page_is_refused(page, servers):
    server = hostile_server(servers)
    page.go(LOCAL_PAGE)
    page.script("""
        window.mensagens = [];
        addEventListener('message', (e) => mensagens.push([e.origin, e.data]));
        const f = document.createElement('iframe');
        f.src = arguments[0];
        document.body.appendChild(f);""", server.url("/quadro.html"))

    messages = wait_until(lambda: page.script("return window.mensagens"), 10,
                          what="the frame's results")
    origin, data = messages[0]
    assert origin == server.base
    assert json.loads(data) == expected_refusals()
    # The local page that holds the frame is still served.
    assert page.invoke("produto") == {"ok": "gc"}

    drain_probes(page, servers)
    assert PAPEL_PATH not in server.paths()


def test_calls_racing_a_navigation_to_the_local_page_are_refused(page, servers):
    server = hostile_server(servers)
    page.go(server.url("/martelo.html"))
    wait_until(lambda: page.script("return window.enviados") > 500, 10,
               what="the page to send its calls")

    page.go(LOCAL_PAGE)
    assert page.location() == LOCAL_PAGE
    assert page.invoke("produto") == {"ok": "gc"}

    drain_probes(page, servers)
    assert PAPEL_PATH not in server.paths()


def test_the_local_page_never_opens_in_a_secondary_window(page):
    # The app's own pages may call the host, so they live in the main window only.
    page.go(LOCAL_PAGE)
    page.script("window.open(arguments[0], 'outra')", LOCAL_PAGE + "?janela=2")
    page.wait_handles(2)
    (second,) = page.others()
    time.sleep(1.5)  # the load, had it been let through, has had its time
    assert page.in_window(second, page.location) == "about:blank"
    assert page.in_window(second, lambda: page.script("return window.zev === undefined || "
                                                      "document.title"))


# Calls `produto` once the server lets the page go on, and tells the server, a task later,
# what the call has come to by then. The test holds the app's own process (the host) stopped
# meanwhile: an answer that comes then was given without a round trip to the host, and a call
# that went to the host is still pending.
_PRODUTO_WHILE_THE_HOST_IS_HELD = """
const [base] = arguments;
window.produtoE2e = {};
fetch(base + "/vez", {mode: "no-cors", cache: "no-store"}).then(() => {
  window.zev.invoke("produto").then((v) => { window.produtoE2e.outcome = {ok: v}; },
                                    (e) => { window.produtoE2e.outcome = {erro: String(e)}; });
  setTimeout(() => fetch(base + "/visto?" + encodeURIComponent(
      JSON.stringify(window.produtoE2e.outcome || "pendente")), {mode: "no-cors"}), 0);
});
"""


@contextlib.contextmanager
def host_held(page):
    os.kill(page.app_pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(page.app_pid, signal.SIGCONT)


@pytest.mark.parametrize("where", ["local", "remote"])
def test_only_the_local_page_gets_produto_without_a_round_trip(page, servers, where):
    server = hostile_server(servers)
    turn = Held(Reply(body=""))
    server.set_route("/vez", turn)
    server.set_route("/visto", Reply(body=""))
    page.go(LOCAL_PAGE if where == "local" else server.url("/servidor.html"))
    page.script(_PRODUTO_WHILE_THE_HOST_IS_HELD, server.base)
    wait_until(lambda: "/vez" in server.paths(), 20, what="the page to ask for its turn")
    with host_held(page):
        turn.release()
        seen = wait_until(lambda: [p for p in server.paths() if p.startswith("/visto?")], 20,
                          what="the page to tell what its call came to")
    in_task = json.loads(urllib.parse.unquote(seen[0].split("?", 1)[1]))
    outcome = wait_until(lambda: page.script("return window.produtoE2e.outcome"), 20,
                         what="the call to settle")
    if where == "local":
        assert (in_task, outcome) == ({"ok": "gc"}, {"ok": "gc"})
    else:
        assert (in_task, outcome) == ("pendente", {"erro": REFUSED.format("produto")})
    # Arguments other than none go to the host, which answers the same.
    assert page.invoke("produto", {"x": 1}) == (
        {"ok": "gc"} if where == "local" else {"erro": REFUSED.format("produto")})
