"""Hostile input through the bridge and the local scheme: calls built to exhaust the UI
process, remote pages reaching for the embedded files, and an address with a NUL in it."""

import pytest
from selenium.common.exceptions import NoSuchFrameException

from harness.app import LOCAL_ORIGIN, LOCAL_PAGE, elapsed
from harness.servers import PAPEL_PATH, Reply, json_reply
from harness.xserver import wait_until

INVALID = "Chamada inválida."
REFUSED = "Comando não permitido nesta página: produto"
ARGUMENT_ERROR = "Argumento inválido: endereco precisa ser um texto."
# The answer must come at once: the faults held the UI thread for seconds, or crashed it.
PROMPT = 2.0

# Arguments of a `produto` call that a page builds, through window.zev or, deeper than the
# engine's own JSON writer goes, as a request event of its own making.
ATTACKS = {
    "deep": "let a = []; for (let i = 0; i < 20000; i++) a = [a]; call(a);",
    "huge": "call({endereco: 'x'.repeat(256 << 20)});",
    "forged-deep": "forge('[[[['.repeat(100000) + ']]]]'.repeat(100000));",
}

_ATTACK = """
const [attack, done] = arguments;
const settle = [(v) => done({ok: v}), (e) => done({erro: String(e)})];
const call = (args) => window.zev.invoke("produto", args).then(...settle);
const forge = (text) => {
  addEventListener("zev-bridge-reply", (e) => {
    const reply = JSON.parse(e.detail);
    if (reply.id === 987654) settle[reply.ok ? 0 : 1](reply.value);
  });
  dispatchEvent(new CustomEvent("zev-bridge-request", {detail: "987654\\nproduto\\n" + text}));
};
new Function("call", "forge", attack)(call, forge);
"""


@pytest.fixture
def remote(servers):
    return servers.http({"/pagina.html": Reply(body="<!doctype html><title>Servidor</title>")})


def attack(page, kind):
    seconds, answer = elapsed(lambda: page.driver.execute_async_script(_ATTACK, ATTACKS[kind]))
    return seconds, answer


@pytest.mark.parametrize("kind", ATTACKS.keys())
def test_oversized_calls_from_a_remote_page_are_refused_at_once(page, remote, kind):
    page.go(remote.url("/pagina.html"))
    seconds, answer = attack(page, kind)
    # A deep call is refused by origin without being read; a huge one is refused unread.
    assert answer == {"erro": INVALID if kind == "huge" else REFUSED}
    assert seconds < PROMPT, f"the refusal took {seconds:.1f} s"
    page.go(LOCAL_PAGE)
    assert page.invoke("produto") == {"ok": "gc"}


@pytest.mark.parametrize("kind", ATTACKS.keys())
def test_oversized_calls_from_the_local_page_are_invalid_at_once(page, kind):
    page.go(LOCAL_PAGE)
    seconds, answer = attack(page, kind)
    assert answer == {"erro": INVALID}
    assert seconds < PROMPT, f"the refusal took {seconds:.1f} s"
    assert page.invoke("produto") == {"ok": "gc"}


def test_address_with_a_nul_is_an_argument_error_and_sends_nothing(page, servers):
    server = servers.zev(json_reply({"papel": "gc"}), pages={"/ok": json_reply({"papel": "gc"})})
    page.go(LOCAL_PAGE)
    for endereco in (f"127.0.0.1:{server.port}/ok\u0000/x", "\u0000"):
        assert page.invoke("testar_servidor", {"endereco": endereco}) == {
            "erro": ARGUMENT_ERROR}
    # Probes run in order: once this one is answered, no earlier one can still be sent.
    assert page.invoke("testar_servidor", {"endereco": server.base}) == {
        "ok": {"base": server.base, "papel": "gc"}}
    assert server.paths() == [PAPEL_PATH]


# Each way a remote page might read an embedded file; each settles with what it got.
READS = {
    "sync-xhr": """
        const x = new XMLHttpRequest();
        try { x.open("GET", url, false); x.send(); done([x.status, x.responseText.length]); }
        catch (e) { done([0, 0]); }""",
    "sync-xhr-logo": """
        const x = new XMLHttpRequest();
        try { x.open("GET", url.replace("index.html", "marcas/logo-gc.png"), false); x.send();
              done([x.status, x.responseText.length]); }
        catch (e) { done([0, 0]); }""",
    "async-xhr": """
        const x = new XMLHttpRequest();
        x.onloadend = () => done([x.status, x.responseText.length]);
        x.open("GET", url); x.send();""",
    "fetch": """
        fetch(url).then((r) => r.text().then((t) => done([r.status, t.length])),
                        () => done([0, 0]));""",
    "image": """
        const i = new Image();
        i.onload = () => done([200, i.naturalWidth]);
        i.onerror = () => done([0, 0]);
        i.src = url.replace("index.html", "marcas/logo-gc.png");""",
}

_READ = """
const [url, done] = arguments;
"""


@pytest.mark.parametrize("way", READS.keys())
def test_remote_pages_get_nothing_from_the_local_scheme(page, remote, way):
    page.go(LOCAL_PAGE)
    assert page.driver.execute_async_script(_READ + READS[way], LOCAL_PAGE)[0] in (0, 200)
    page.go(remote.url("/pagina.html"))
    assert page.driver.execute_async_script(_READ + READS[way], LOCAL_PAGE) == [0, 0]


def test_local_page_still_reads_its_own_files(page):
    page.go(LOCAL_PAGE)
    status, length = page.driver.execute_async_script(_READ + READS["sync-xhr-logo"], LOCAL_PAGE)
    assert status == 200 and length > 0
    assert page.driver.execute_async_script(_READ + READS["image"], LOCAL_PAGE)[0] == 200


def frame_location(page):
    """The location of the page's frame as WebDriver sees it; None when it holds no page."""
    frame = page.driver.find_element("tag name", "iframe")
    try:
        page.driver.switch_to.frame(frame)
    except NoSuchFrameException:
        return None
    try:
        return page.location()
    finally:
        page.driver.switch_to.default_content()


def test_remote_frames_and_windows_do_not_show_the_local_page(page, remote):
    page.go(remote.url("/pagina.html"))
    page.script("""
        const f = document.createElement("iframe");
        f.onload = () => { window.carregado = true; };
        f.src = arguments[0];
        document.body.appendChild(f);
        window.open(arguments[0], "local");""", LOCAL_PAGE)
    try:  # a refused frame never loads
        wait_until(lambda: page.script("return window.carregado === true"), 3, what="the frame")
    except AssertionError:
        pass
    location = frame_location(page)
    assert location is None or not location.startswith(LOCAL_ORIGIN)
    for handle in page.others():
        assert not page.in_window(handle, page.location).startswith(LOCAL_ORIGIN)
