"""The saved servers in the chooser's storage: the list of this role, removing, opening from
the list, the automatic reopening of the last server, and stored values the page never
writes."""

import json
import time

import pytest

from harness.app import LOCAL_PAGE, LOCAL_TITLE
from harness.chooser import CHOOSE, message, names, record, save_screenshot
from harness.servers import PAPEL_PATH, Replies, Reply, json_reply
from harness.xserver import wait_until

GC = json_reply({"papel": "gc"})
SERVER_PAGE = Reply(body="<title>Servidor ZEV GC</title>")
MARKUP = "<b>Estúdio</b> <img src=x onerror=\"document.title='injetado'\">"


def gc_server(servers, papel=GC):
    return servers.zev(papel, {"/": SERVER_PAGE})


def stays_on_the_chooser(chooser, *servers, seconds=1.0):
    """Nothing is opened: the page stays, and no server hears from it."""
    time.sleep(seconds)
    assert chooser.state()["screen"] == "escolha"
    for server in servers:
        assert server.paths() == []


# Entries that are not records the page can use: kept in storage, never listed.
FOREIGN = [None, 5, "texto", [1, 2], {"base": 1, "papel": "gc", "apelido": ""},
           {"papel": "gc", "apelido": "Sem base"},
           {"base": "http://10.0.0.9:8080", "apelido": "Sem papel"},
           {"base": "http://10.0.0.9:8080", "papel": None, "apelido": "Papel nulo"}]
# Records without a nickname of text: listed under the product name of their role.
NO_NICKNAME = [{"base": "http://10.0.0.6:8080", "papel": "gc"},
               {"base": "http://10.0.0.7:8080", "papel": "gc", "apelido": None},
               {"base": "http://10.0.0.8:8080", "papel": "gc", "apelido": 7}]


def test_the_list_shows_the_records_of_this_role_in_stored_order(chooser, screen):
    stored = [record("http://10.0.0.1:8080", apelido="Estúdio 1"),
              record("http://10.0.0.2:8080", "ingest", "Ingest da redação"),
              record("http://10.0.0.3:8080"),
              *FOREIGN,
              *NO_NICKNAME,
              record("http://10.0.0.4:8080", apelido=MARKUP),
              record("http://10.0.0.5:8080", "GC", "Letra maiúscula")]
    chooser.seed(stored)
    chooser.load("?escolher=1")
    state = chooser.state()
    assert state["listed"]
    assert names(state) == ["Estúdio 1", "ZEV GC", "ZEV GC", "ZEV GC", "ZEV GC", MARKUP]
    assert [row["tooltip"] for row in state["rows"]] == [
        "http://10.0.0.1:8080", "http://10.0.0.3:8080", "http://10.0.0.6:8080",
        "http://10.0.0.7:8080", "http://10.0.0.8:8080", "http://10.0.0.4:8080"]
    assert {json.dumps(row["parts"][:1] + row["parts"][2:]) for row in state["rows"]} == {
        json.dumps([["span", "selo", ""], ["span", "entrar", "ABRIR ›"],
                    ["button", "tirar", "REMOVER"]])}
    assert {row["classes"] for row in state["rows"]} == {"servidor"}
    assert all(row["elements"] == 4 for row in state["rows"])
    assert state["title"] == "ZEV GC"
    save_screenshot(screen, LOCAL_TITLE, "escolha-lista")


def test_removing_drops_every_record_of_that_base_and_keeps_the_rest(chooser, servers):
    server = gc_server(servers)
    kept = [record("http://10.0.0.2:8080", "ingest"), *FOREIGN]
    chooser.seed([record(server.base, apelido="Primeiro"), kept[0],
                  record(server.base, "ingest", "Mesma base"), *kept[1:],
                  record(server.base, apelido="Repetido")], last=server.base)
    chooser.load("?escolher=1")
    assert names(chooser.state()) == ["Primeiro", "Repetido"]

    chooser.click_row(1, "tirar")
    state = chooser.state()
    assert not state["listed"] and state["rows"] == []
    assert chooser.stored() == (kept, server.base)
    stays_on_the_chooser(chooser, server)


def test_removing_one_row_redraws_the_others(chooser, servers):
    a, b = gc_server(servers), gc_server(servers)
    chooser.seed([record(a.base, apelido="A"), record(b.base, apelido="B")])
    chooser.load("?escolher=1")
    chooser.click_row(0, "tirar")
    state = chooser.state()
    assert state["listed"] and names(state) == ["B"]
    assert chooser.stored() == ([record(b.base, apelido="B")], None)
    stays_on_the_chooser(chooser, a, b)


UNDO_STATE = """
const aviso = document.getElementById('desfazer-aviso');
return {shown: !aviso.hidden && getComputedStyle(aviso).display !== 'none',
        text: aviso.textContent.replace(/\\s+/g, ' ').trim(),
        focused: document.activeElement && document.activeElement.id};
"""


def undo_state(chooser):
    return chooser.page.script(UNDO_STATE)


def test_undoing_a_removal_puts_the_records_back_as_they_were_stored(chooser, servers, screen):
    server, other = gc_server(servers), gc_server(servers)
    listed = [record(server.base, apelido="Primeiro"), record("http://10.0.0.2:8080", "ingest"),
              *FOREIGN, record(server.base, "ingest", "Mesma base"), record(other.base),
              record(server.base, apelido="Repetido")]
    # Written as the page writes it, so that the text can be compared byte for byte.
    text = json.dumps(listed, ensure_ascii=False, separators=(",", ":"))
    chooser.seed(raw=text, last=server.base)
    chooser.load("?escolher=1")
    assert undo_state(chooser)["shown"] is False

    chooser.page.script("document.querySelector('#lista .tirar').focus()")
    chooser.click_row(0, "tirar")
    assert names(chooser.state()) == ["ZEV GC"]
    state = undo_state(chooser)
    assert state["shown"] and state["text"] == "Servidor removido Desfazer"
    assert state["focused"] == "desfazer"  # the keyboard goes on from there
    assert server.base not in chooser.stored_text()[0]
    save_screenshot(screen, LOCAL_TITLE, "escolha-desfazer")

    chooser.page.script("document.getElementById('desfazer').click()")
    assert chooser.stored_text() == (text, server.base)
    assert names(chooser.state()) == ["Primeiro", "ZEV GC", "Repetido"]
    assert undo_state(chooser)["shown"] is False
    stays_on_the_chooser(chooser, server, other)


def test_a_removal_not_undone_in_time_stays(chooser, servers):
    a, b = gc_server(servers), gc_server(servers)
    chooser.seed([record(a.base, apelido="A"), record(b.base, apelido="B")])
    chooser.load("?escolher=1")
    chooser.click_row(0, "tirar")
    # A second removal replaces the first one's offer: only the last can be undone.
    chooser.click_row(0, "tirar")
    assert undo_state(chooser)["shown"]
    wait_until(lambda: not undo_state(chooser)["shown"], 10, what="the undo offer to end")
    chooser.page.script("document.getElementById('desfazer').click()")
    assert chooser.stored() == ([], None)
    assert not chooser.state()["listed"]


@pytest.mark.parametrize("part", [None, "selo", "entrar"], ids=["row", "dot", "open-text"])
def test_a_click_on_a_row_opens_it_without_moving_it(chooser, servers, part):
    a, b = gc_server(servers), gc_server(servers)
    listed = [record(a.base, apelido="A"), record(b.base, apelido="B")]
    chooser.seed(listed)
    chooser.load("?escolher=1")
    chooser.click_row(0, part)
    chooser.wait_server_page(a)
    assert a.paths() == [PAPEL_PATH, "/"] and b.paths() == []
    chooser.load("?escolher=1")
    assert chooser.stored() == (listed, a.base)


def test_the_last_server_reopens_when_the_page_loads(chooser, servers):
    server = gc_server(servers)
    chooser.seed([record("http://10.0.0.1:8080"), record(server.base, apelido="Último")],
                 last=server.base)
    chooser.start()
    chooser.wait_server_page(server)
    assert server.paths() == [PAPEL_PATH, "/"]


@pytest.mark.parametrize("stored", NO_NICKNAME, ids=["no-apelido", "null", "number"])
def test_a_record_without_a_nickname_of_text_reopens(chooser, servers, stored):
    server = gc_server(servers)
    chooser.seed([{**stored, "base": server.base}], last=server.base)
    chooser.start()
    chooser.wait_server_page(server)
    assert server.paths() == [PAPEL_PATH, "/"]


def test_back_from_the_reopened_server_shows_the_chooser_again(chooser, servers):
    server = gc_server(servers)
    chooser.seed([record(server.base, apelido="Estúdio")], last=server.base)
    chooser.start()
    chooser.wait_server_page(server)
    chooser.page.driver.back()
    state = chooser.wait_state(lambda s: s["screen"] == "escolha", what="the chooser screen")
    assert names(state) == ["Estúdio"] and message(state) is None
    time.sleep(1)  # nothing is reopened by itself
    assert chooser.state()["screen"] == "escolha" and server.paths() == [PAPEL_PATH, "/"]


@pytest.mark.parametrize("query", ["?escolher=1", "?escolher", "?escolher=0", "?x=escolher",
                                   "?a=1&escolherServidor=n"])
def test_any_query_with_escolher_keeps_the_chooser(chooser, servers, query):
    server = gc_server(servers)
    chooser.seed([record(server.base)], last=server.base)
    chooser.load(query)
    stays_on_the_chooser(chooser, server)
    assert names(chooser.state()) == ["ZEV GC"]


def test_no_reopening_without_a_record_of_this_role_for_the_last_base(chooser, servers):
    removed, other_role, kept = gc_server(servers), gc_server(servers), gc_server(servers)
    cases = {
        removed.base: [record(kept.base)],
        other_role.base: [record(other_role.base, "ingest"), record(kept.base)],
        "": [record(kept.base)],
    }
    for last, stored in cases.items():
        chooser.seed(stored, last=last)
        chooser.load()
        stays_on_the_chooser(chooser, removed, other_role, kept, seconds=0.7)
    chooser.seed([record(kept.base)])
    chooser.load()
    stays_on_the_chooser(chooser, kept)


def test_adding_a_removed_server_again_makes_it_the_automatic_choice(chooser, servers):
    server = gc_server(servers, Replies(GC, Reply(body="fora do ar"), GC))
    chooser.seed([], last=server.base)  # removed earlier; zev-ultimo was left as it was
    chooser.load()
    stays_on_the_chooser(chooser, server)

    chooser.add(server.base)
    chooser.wait_state(lambda s: s["messages"])  # the opening after the adding failed
    chooser.start()
    chooser.wait_server_page(server)


def test_a_last_server_that_does_not_answer_leaves_everything_stored(chooser, servers):
    closed = servers.http({})
    closed.close()
    base = f"http://127.0.0.1:{closed.port}"
    chooser.seed([record(base, apelido="Fora do ar")], last=base)
    chooser.load()
    state = chooser.wait_state(lambda s: s["messages"])
    assert message(state).startswith("Fora do ar: O servidor não respondeu (")
    assert state["screen"] == "escolha" and names(state) == ["Fora do ar"]
    assert chooser.stored() == ([record(base, apelido="Fora do ar")], base)


# Stored text -> what a write after an adding leaves before the new record.
STORED_VALUES = {
    "not-json": ("[{\"base\": ", []),
    "object": (json.dumps(record("http://10.0.0.1:8080")), []),
    "text": ('"http://10.0.0.1:8080"', []),
    "null": ("null", []),
    "number": ("42", []),
    "foreign-entries": (json.dumps(FOREIGN), FOREIGN),
}


@pytest.mark.parametrize("text, kept", STORED_VALUES.values(), ids=STORED_VALUES.keys())
def test_stored_values_the_page_never_writes(chooser, servers, text, kept):
    server = gc_server(servers)
    chooser.seed(raw=text)
    chooser.load()
    state = chooser.state()
    assert not state["listed"] and state["rows"] == [] and message(state) is None

    chooser.add(server.base)
    chooser.wait_server_page(server)
    chooser.page.go(CHOOSE)
    assert chooser.stored() == ([*kept, record(server.base)], server.base)


def test_storage_of_the_chooser_is_not_readable_by_server_pages(chooser, servers):
    server = servers.http({"/ler.html": Reply(body="<title>ler</title>")})
    chooser.seed([record("http://10.0.0.1:8080", apelido="Segredo")], last="http://10.0.0.1:8080")
    chooser.page.go(server.url("/ler.html"))
    assert chooser.page.script("return [localStorage.getItem('zev-servidores'),"
                               " localStorage.getItem('zev-ultimo')]") == [None, None]
    chooser.page.go(LOCAL_PAGE + "?escolher=1")
    assert names(chooser.state()) == ["Segredo"]


def test_the_list_is_drawn_again_at_every_load(chooser, servers):
    server = gc_server(servers)
    chooser.add(server.base, "Novo")
    chooser.wait_server_page(server)
    chooser.load("?escolher=1")
    wait_until(lambda: names(chooser.state()) == ["Novo"], 5, what="the new row")
