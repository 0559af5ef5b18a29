"""A top-level load that fails shows the window's own page, says why in Portuguese, and tries
again by itself until the server answers."""

import ssl
import subprocess

import pytest

from harness.app import LOCAL_PAGE, free_port
from harness.chooser import save_screenshot
from harness.servers import Reply
from harness.xserver import wait_until

BACK_TITLE = "Servidor de volta"
# The first retries come after 3 and 5 s; a loaded machine gets ample room on top.
RETURN_WAIT = 60
# The window gives a silent server 15 s.
SILENT_WAIT = 60

NOTICE = """
const text = (id) => document.getElementById(id).textContent;
const shown = (id) => !document.getElementById(id).hidden;
return {origin: location.origin, title: document.title, endereco: text('endereco'),
        motivo: text('motivo'), espera: text('espera'), voltar: shown('voltar') && text('voltar'),
        escolher: shown('escolher') && text('escolher'),
        headings: document.querySelectorAll('h1').length,
        scripts: document.scripts.length};
"""


def open_address(page, url):
    """Navigates from a page script, which returns at once whatever the load does."""
    page.script("location.href = arguments[0]", url)


def wait_notice(page, title, timeout):
    def shown():
        try:
            notice = page.script(NOTICE)
        except Exception:
            return None
        return notice if notice["title"] == title else None
    return wait_until(shown, timeout, interval=0.2, what=f"the notice '{title}'")


def test_a_refused_address_shows_why_and_returns_when_the_server_is_back(page, servers, screen):
    port = free_port()
    address = f"http://127.0.0.1:{port}/"
    open_address(page, address)
    notice = wait_notice(page, "ZEV — Servidor fora do ar", 20)
    assert notice["origin"] == "zev://aviso"
    assert notice["endereco"] == address
    assert "recusou a conexão" in notice["motivo"]
    assert notice["voltar"] == "Tentar de novo"
    assert notice["escolher"] == "Escolher outro servidor"
    wait_until(lambda: "Nova tentativa em" in page.script(NOTICE)["espera"], 10,
               what="the countdown")
    save_screenshot(screen, "ZEV — Servidor fora do ar", "falha-servidor-fora-do-ar")

    for command, args in [("produto", None), ("testar_servidor", {"endereco": "127.0.0.1"})]:
        assert "erro" in page.invoke(command, args), f"{command} was admitted on the notice"

    server = servers.http({"/": Reply(body=f"<title>{BACK_TITLE}</title>")}, port=port)
    wait_until(lambda: page.script("return document.title") == BACK_TITLE, RETURN_WAIT,
               interval=0.2, what="the window to return to the server by itself")
    assert server.paths()[:1] == ["/"]


def test_a_load_started_during_the_countdown_is_not_undone_by_it(page, servers):
    # The page answers after the count of the first retry (3 s) has ended.
    server = servers.http({"/": Reply(body="<title>Chegou depois</title>", delay=5)})
    open_address(page, f"http://127.0.0.1:{free_port()}/")
    wait_notice(page, "ZEV — Servidor fora do ar", 20)
    open_address(page, server.url("/"))
    wait_until(lambda: page.script("return document.title") == "Chegou depois", 30,
               interval=0.2, what="the page that took longer than the countdown")


def test_the_main_window_offers_the_chooser(page):
    open_address(page, f"http://127.0.0.1:{free_port()}/")
    wait_notice(page, "ZEV — Servidor fora do ar", 20)
    page.script("document.getElementById('escolher').click()")
    page.wait_location(LOCAL_PAGE + "?escolher=1")


@pytest.mark.parametrize("address, title", [
    ("http://zev-nao-existe.invalid:8080/", "ZEV — Servidor não encontrado"),
    (None, "ZEV — Servidor sem resposta"),
], ids=["name-not-found", "no-response"])
def test_other_failures_say_what_happened(page, servers, screen, address, title):
    # Watched from outside: a driver may give up on a session whose navigation hangs.
    silent = None
    if address is None:
        silent = servers.silent()
        address = silent.base + "/"
    open_address(page, address)
    wait_until(lambda: screen.windows_named(title), SILENT_WAIT, interval=0.2,
               what=f"the notice '{title}'")
    if silent:
        assert silent.connections, "the silent server was never asked"


@pytest.fixture
def tls_server(servers, tmp_path):
    key, cert = tmp_path / "key.pem", tmp_path / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", str(key), "-out", str(cert)],
                   check=True, capture_output=True, timeout=60)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = servers.http({"/": Reply(body="<title>Página protegida</title>")},
                          wrap=lambda sock: context.wrap_socket(sock, server_side=True))
    server.https = f"https://127.0.0.1:{server.port}/"
    return server


def test_a_self_signed_certificate_is_explained_with_no_way_past(page, tls_server):
    open_address(page, tls_server.https)
    notice = wait_notice(page, "ZEV — Conexão não segura", 20)
    assert "certificado" in notice["motivo"]
    assert notice["endereco"] == tls_server.https
    assert notice["espera"] == ""
    # Trying again checks the certificate again: the same notice, never the page.
    page.script("document.getElementById('voltar').click()")
    wait_until(lambda: len(page.driver.window_handles) == 1 and
               page.script(NOTICE)["title"] == "ZEV — Conexão não segura", 20,
               what="the notice again")
    assert tls_server.requests == []


def test_a_server_cannot_put_its_own_text_on_the_notice(page, servers):
    hostile = "</script><h1 id=forjado>forjado</h1>"
    port = free_port()
    forged = f"http://127.0.0.1:{port}/{hostile}"
    server = servers.http({"/": Reply(body="""<title>Servidor hostil</title><script>
        for (const url of ['zev://aviso/?motivo=forjado', 'zev://localhost/aviso.html?motivo=x'])
          try {{ location.href = url; }} catch (e) {{}}
        document.title = 'tentou';
        </script>""")})
    page.go(server.url("/"))
    wait_until(lambda: page.script("return document.title") == "tentou", 10, what="the attempts")
    assert page.location() == server.url("/")

    open_address(page, forged)
    notice = wait_notice(page, "ZEV — Servidor fora do ar", 20)
    assert notice["headings"] == 1 and notice["scripts"] == 1
    assert page.script("return document.getElementById('forjado')") is None
    assert notice["endereco"].startswith(f"http://127.0.0.1:{port}/") and "forjado" in notice["endereco"]
