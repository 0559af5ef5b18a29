"""The chooser page: its look at a first start, the add button, adding a server, the opening
screen and the messages, against fake ZEV servers on 127.0.0.1."""

import time

import pytest

from harness.app import LOCAL_PAGE, LOCAL_TITLE
from harness.chooser import (CHECKING, CHOOSE, READY, WAITING, message, names, record,
                             save_screenshot)
from harness.servers import PAPEL_PATH, Replies, Reply, json_reply
from harness.xserver import wait_until, xdotool

GC = json_reply({"papel": "gc"})
SERVER_PAGE = Reply(body="<title>Servidor ZEV GC</title><input id='campo'>")
NOT_ZEV = "Isso não é um servidor ZEV."


def gc_server(servers, *papel_replies):
    return servers.zev(Replies(*papel_replies) if papel_replies else GC, {"/": SERVER_PAGE})


def test_first_start_shows_the_add_form_alone(chooser, screen):
    state = chooser.state()
    assert state["title"] == "ZEV GC" and state["role"] == "gc"
    assert state["screen"] == "escolha" and not state["listed"] and state["rows"] == []
    assert state["button"] == {"disabled": True, "text": WAITING}
    assert message(state) is None
    looks = chooser.page.script("""
        const $ = (id) => document.getElementById(id);
        const css = (el, p) => getComputedStyle(el).getPropertyValue(p).trim();
        return {
          lang: document.documentElement.lang, charset: document.characterSet,
          accent: css(document.body, '--cor'), background: css(document.body, 'background-image'),
          heading: $('titulo').textContent,
          labels: [...document.querySelectorAll('label')].map((l) => l.firstChild.textContent.trim()),
          placeholders: [$('apelido').placeholder, $('endereco').placeholder],
          autocomplete: [$('apelido').autocomplete, $('endereco').autocomplete],
          logos: ['logo', 'logo2'].map((id) => [$(id).getAttribute('src'), $(id).alt,
                                                $(id).naturalWidth]),
          logoHeight: $('logo').getBoundingClientRect().height,
          saved: document.querySelector('#salvos h2').textContent,
          other: $('outro').textContent,
        };""")
    assert looks == {
        "lang": "pt-BR", "charset": "UTF-8",
        "accent": "#d98c1a",
        "background": "radial-gradient(circle at 50% 25%, rgb(30, 36, 48), rgb(15, 17, 20))",
        "heading": "Abrir um servidor",
        "labels": ["Nome do servidor (opcional)", "Endereço do servidor"],
        "placeholders": ["Exemplo: GC do estúdio", "Exemplo: 192.168.1.140"],
        "autocomplete": ["off", "off"],
        "logos": [["marcas/logo-gc.png", "ZEV GC", 580]] * 2,
        "logoHeight": 72,
        "saved": "Servidores já usados neste computador",
        "other": "ESCOLHER OUTRO SERVIDOR",
    }
    save_screenshot(screen, LOCAL_TITLE, "escolha-vazia")


def focus_field(chooser, screen, field):
    (window,) = screen.windows_named(LOCAL_TITLE)
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(window))
    chooser.page.script("document.getElementById(arguments[0]).focus()", field)
    return env


def test_add_button_follows_the_typed_address(chooser, screen, servers):
    env = focus_field(chooser, screen, "endereco")
    button = lambda: chooser.state()["button"]  # noqa: E731

    xdotool(env, "type", "--delay", "30", "   ")
    assert button() == {"disabled": True, "text": WAITING}
    xdotool(env, "key", "Return")
    chooser.submit()  # a forced submission
    chooser.page.script("document.getElementById('novo').dispatchEvent("
                        "new Event('submit', {cancelable: true}))")
    time.sleep(0.5)
    state = chooser.state()
    assert state["button"] == {"disabled": True, "text": WAITING} and message(state) is None
    assert chooser.page.location() == LOCAL_PAGE

    xdotool(env, "type", "--delay", "30", "x")
    assert wait_until(lambda: button() == {"disabled": False, "text": READY}, 5)
    xdotool(env, "key", "BackSpace")
    assert wait_until(lambda: button() == {"disabled": True, "text": WAITING}, 5)

    # An edit of the address clears a message; an edit of the nickname does not.
    server = servers.zev(Reply(body="<p>html</p>"))
    chooser.add(server.base)
    chooser.wait_state(lambda s: message(s) == NOT_ZEV)
    focus_field(chooser, screen, "apelido")
    xdotool(env, "type", "--delay", "30", "a")
    time.sleep(0.3)
    assert message(chooser.state()) == NOT_ZEV
    focus_field(chooser, screen, "endereco")
    xdotool(env, "key", "BackSpace")
    assert wait_until(lambda: message(chooser.state()) is None, 5)
    save_screenshot(screen, LOCAL_TITLE, "escolha-digitando")


def test_adding_a_gc_server_stores_it_and_opens_it(chooser, servers, screen):
    server = gc_server(servers, GC, Reply(200, "application/json", '{"papel": "gc"}', delay=2.5))
    chooser.add(f"  127.0.0.1:{server.port}  ", "  GC do estúdio 2  ")
    assert chooser.state()["button"] == {"disabled": True, "text": CHECKING}

    opening = chooser.wait_state(lambda s: s["screen"] == "abrindo")
    assert opening["opening"] == "GC do estúdio 2"
    save_screenshot(screen, LOCAL_TITLE, "abrindo")
    chooser.wait_server_page(server, timeout=15)
    assert server.paths() == [PAPEL_PATH, PAPEL_PATH, "/"]

    chooser.page.go(CHOOSE)
    text, last = chooser.stored_text()
    assert text == ('[{"base":"%s","papel":"gc","apelido":"GC do estúdio 2"}]' % server.base)
    assert last == server.base


def test_the_same_base_typed_another_way_replaces_the_record_and_moves_it_last(chooser, servers):
    server = gc_server(servers)
    other = record("http://10.9.9.9:8080", apelido="Outro")
    chooser.seed([record(server.base, apelido="Antigo"), other,
                  record(server.base, "ingest", "Mesmo endereço, outro papel")])
    chooser.load("?escolher=1")
    chooser.add(f" 127.0.0.1:{server.port}// ", "   ")
    chooser.wait_server_page(server)

    chooser.load("?escolher=1")
    assert chooser.stored() == ([other, record(server.base)], server.base)
    # An empty nickname is listed under the product name.
    assert names(chooser.state()) == ["Outro", "ZEV GC"]


MISMATCH = {
    "ingest": ("ingest", "Esse endereço é de um ZEV Ingest. Abra pelo aplicativo ZEV Ingest."),
    "mam": ("mam", "Esse endereço é de um ZEV MAM. Abra pelo aplicativo ZEV MAM."),
    "unknown": ("cg", "Esse endereço é de um outro servidor. Abra pelo aplicativo certo."),
    "letter-case": ("GC", "Esse endereço é de um outro servidor. Abra pelo aplicativo certo."),
    "number": (7, "Esse endereço é de um outro servidor. Abra pelo aplicativo certo."),
    "object": ({"papel": "gc"}, "Esse endereço é de um outro servidor. Abra pelo aplicativo certo."),
    "prototype-name": ("constructor",
                       "Esse endereço é de um outro servidor. Abra pelo aplicativo certo."),
    "markup": ("<b>gc</b>", "Esse endereço é de um outro servidor. Abra pelo aplicativo certo."),
}


@pytest.mark.parametrize("papel, text", MISMATCH.values(), ids=MISMATCH.keys())
def test_a_server_of_another_role_is_refused_with_its_product_name(chooser, servers, papel, text):
    server = servers.zev(json_reply({"papel": papel}))
    chooser.add(server.base, "Não guardar")
    state = chooser.wait_state(lambda s: s["messages"])
    assert message(state) == text
    assert state["screen"] == "escolha" and state["button"] == {"disabled": False, "text": READY}
    assert chooser.stored() == (None, None)
    assert server.paths() == [PAPEL_PATH]


def closed_port(servers):
    closed = servers.http({})
    closed.close()
    return closed.port


FAILING = {
    "refused": lambda servers: f"127.0.0.1:{closed_port(servers)}",
    "silent": lambda servers: servers.silent().base,
    "html": lambda servers: servers.zev(Reply(body="<html><title>Não é ZEV</title></html>")).base,
    "no-papel": lambda servers: servers.zev(json_reply({"role": "gc"})).base,
    "server-error": lambda servers: servers.zev(Reply(500, "text/plain", "falhou")).base,
}


@pytest.mark.parametrize("make", FAILING.values(), ids=FAILING.keys())
def test_probe_failures_while_adding_show_the_host_text_unchanged(chooser, servers, make):
    address = make(servers)
    expected = chooser.page.invoke("testar_servidor", {"endereco": address})
    assert "erro" in expected and expected["erro"]

    chooser.add(address)
    state = chooser.wait_state(lambda s: s["messages"], timeout=8)
    assert message(state) == expected["erro"]
    assert state["screen"] == "escolha" and state["button"] == {"disabled": False, "text": READY}
    assert chooser.stored() == (None, None)


def test_a_message_stays_while_checking_until_the_outcome_replaces_it(chooser, servers, screen):
    failing = servers.zev(Reply(body="html"))
    chooser.add(failing.base)
    chooser.wait_state(lambda s: message(s) == NOT_ZEV)
    save_screenshot(screen, LOCAL_TITLE, "escolha-mensagem")
    slow = servers.zev(Reply(200, "application/json", '{"papel": "ingest"}', delay=1.0))
    chooser.page.script("document.getElementById('endereco').value = arguments[0]", slow.base)
    chooser.submit()
    checking = chooser.state()
    assert checking["button"] == {"disabled": True, "text": CHECKING}
    assert message(checking) == NOT_ZEV
    chooser.wait_state(lambda s: message(s) and "ZEV Ingest" in message(s))


def test_a_server_that_fails_its_second_probe_stays_listed_but_is_not_remembered(chooser,
                                                                                  servers):
    server = gc_server(servers, GC, Reply(body="<p>em manutenção</p>"))
    chooser.add(server.base, "Estúdio B")
    state = chooser.wait_state(lambda s: s["screen"] == "escolha" and s["messages"])
    assert message(state) == "Estúdio B: " + NOT_ZEV
    assert state["button"] == {"disabled": False, "text": READY}
    # The list is as it was drawn at load; the new record shows from the next load on.
    assert not state["listed"]
    assert chooser.stored() == ([record(server.base, apelido="Estúdio B")], None)
    assert server.paths() == [PAPEL_PATH, PAPEL_PATH]


def test_opening_failures_name_the_server(chooser, servers):
    base = f"http://127.0.0.1:{closed_port(servers)}"
    chooser.seed([record(base, apelido=""), record(base + "0", apelido="Reserva")])
    chooser.load("?escolher=1")
    expected = chooser.page.invoke("testar_servidor", {"endereco": base})["erro"]
    chooser.click_row(0)
    state = chooser.wait_state(lambda s: s["messages"])
    assert message(state) == "ZEV GC: " + expected
    assert state["screen"] == "escolha" and state["button"] == {"disabled": True, "text": WAITING}
    assert chooser.stored()[1] is None


def test_choosing_another_server_during_a_probe_ends_on_a_fresh_chooser(chooser, servers):
    server = servers.zev(Reply(200, "application/json", '{"papel": "gc"}', delay=2.0),
                         {"/": SERVER_PAGE})
    chooser.seed([record(server.base, apelido="Lento")])
    chooser.load("?escolher=1")
    chooser.click_row(0)
    chooser.wait_state(lambda s: s["screen"] == "abrindo")
    wait_until(lambda: server.paths() == [PAPEL_PATH], 5, what="the probe to reach the server")
    chooser.choose_another()
    chooser.page.wait_location(CHOOSE)
    chooser.wait_ready()

    time.sleep(2.5)  # the probe's answer has arrived by now
    state = chooser.state()
    assert chooser.page.location() == CHOOSE
    assert state["screen"] == "escolha" and message(state) is None
    assert chooser.stored() == ([record(server.base, apelido="Lento")], None)
    assert "/" not in server.paths()


MARKUP = '<img src=x onerror="document.title=\'injetado\'"><b>negrito</b> & &amp;'


def test_nicknames_are_shown_as_plain_text(chooser, servers):
    server = gc_server(servers, GC, Reply(200, "application/json", '{"papel": "gc"}', delay=1.0))
    chooser.add(server.base, MARKUP)
    opening = chooser.wait_state(lambda s: s["screen"] == "abrindo")
    assert opening["opening"] == MARKUP
    assert chooser.page.script("return document.getElementById('conectando-nome')"
                               ".childElementCount") == 0
    chooser.wait_server_page(server)

    chooser.load("?escolher=1")
    state = chooser.state()
    assert names(state) == [MARKUP] and state["rows"][0]["elements"] == 4
    assert state["title"] == "ZEV GC"


# How the page adapts to each role (this build's host answers only "gc"; the page is the same
# in every build): accent, title, logo and nickname example.
ROLES = {
    "playout": ("#22a64d", "ZEV Playout", 620, "Exemplo: Playout principal"),
    "ingest": ("#d83c41", "ZEV Ingest", 596, "Exemplo: Ingest da redação"),
    "gc": ("#d98c1a", "ZEV GC", 580, "Exemplo: GC do estúdio"),
    "mam": ("#2f6fd0", "ZEV MAM", 0, "Exemplo: Playout principal"),
    "outro": ("#2f6fd0", "ZEV", 0, "Exemplo: Playout principal"),
}


@pytest.mark.parametrize("role, expected", ROLES.items(), ids=ROLES.keys())
def test_the_page_adapts_to_the_role_of_its_build(chooser, role, expected):
    seen = chooser.page.driver.execute_async_script("""
        const [role, done] = arguments;
        definirProduto(role);
        const logo = document.getElementById('logo');
        const settle = () => logo.complete ? done([
            getComputedStyle(document.body).getPropertyValue('--cor').trim(), document.title,
            logo.naturalWidth, document.getElementById('apelido').placeholder,
            logo.getAttribute('src'), logo.alt]) : setTimeout(settle, 20);
        settle();""", role)
    accent, title, width, placeholder = expected
    assert seen == [accent, title, width, placeholder, f"marcas/logo-{role}.png", title]


NOT_SAVED = "Não foi possível guardar o servidor neste computador: o disco pode estar cheio."


def test_a_server_that_cannot_be_stored_says_so_and_does_not_open(chooser, servers):
    server = gc_server(servers)
    chooser.seed([record("http://10.0.0.5:8080")])
    # The storage is full: what is left of the origin's quota holds no server's record.
    chooser.page.script("""
        let text = 'x'.repeat(1 << 20);
        for (let i = 0; ; i++) {
          try { localStorage.setItem('enchimento' + i, text); }
          catch (_) { if (text.length < 16) break; text = text.slice(text.length / 2); }
        }""")
    chooser.add(f"127.0.0.1:{server.port}")
    state = chooser.wait_state(lambda s: message(s) is not None, what="a message")
    assert message(state) == NOT_SAVED and state["screen"] == "escolha"
    assert state["button"] == {"disabled": False, "text": READY}
    time.sleep(1)  # nothing opens afterwards either
    assert server.paths() == [PAPEL_PATH]
    assert chooser.stored() == ([record("http://10.0.0.5:8080")], None)


FIELDS = "return ['endereco', 'apelido'].map((id) => document.getElementById(id).value)"


def test_back_to_the_chooser_shows_the_add_form_as_at_a_first_start(chooser, servers, screen):
    server = gc_server(servers)
    chooser.add(server.base, "Estúdio")
    chooser.wait_server_page(server)
    (window,) = wait_until(lambda: screen.windows_named("Servidor ZEV GC"), 10,
                           what="the server's page")
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "key", "alt+Left")
    chooser.page.wait_location(LOCAL_PAGE)
    chooser.wait_ready()

    # The typed address and nickname are gone, and the button says so (however late the
    # engine empties a field it restored).
    wait_until(lambda: chooser.page.script(FIELDS) == ["", ""], 10, what="empty fields")
    state = chooser.wait_state(lambda s: s["screen"] == "escolha")
    assert state["button"] == {"disabled": True, "text": WAITING} and message(state) is None
    assert names(state) == ["Estúdio"]
    time.sleep(1)  # coming back by the history reopens nothing
    assert server.paths() == [PAPEL_PATH, PAPEL_PATH, "/"]
    assert chooser.state()["button"] == {"disabled": True, "text": WAITING}

    # The form works as at a first start: the typed address enables it, and it opens.
    chooser.page.script("document.getElementById('endereco').focus()")
    xdotool(env, "type", "--delay", "30", server.base)
    chooser.wait_state(lambda s: s["button"] == {"disabled": False, "text": READY})
    xdotool(env, "key", "Return")
    chooser.wait_server_page(server)
