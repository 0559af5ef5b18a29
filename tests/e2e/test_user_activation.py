"""What the app does to a page is not the operator's gesture: the liveness checks, the opener
check and the leave guard leave `navigator.userActivation` of a page
nobody touched as it was, so its beforeunload asks nothing at Exit, reload or close; a page the
operator typed in asks as before. Plain runs under openbox with real keys: under automation
the engine answers beforeunload by itself."""

import re
import time

import pytest

from harness.app import LOCAL_TITLE, wait_exit
from harness.menus import pixels
from harness.prompts import prompt_box
from harness.servers import Reply, json_reply
from harness.xserver import click, wait_until

MAIN_TITLE = "Escala do dia"
POPUP_TITLE = "Painel"
# Unsaved work always; reports its activation to the server four times a second.
REPORTING = """<title>{title}</title><body style="height:100vh"><p>{title}</p>
<input id="campo" style="position:fixed;left:40%;top:40%;width:300px" value="">
<script>
addEventListener('beforeunload', (e) => {{ e.preventDefault(); e.returnValue = ''; }});
let n = 0;
setInterval(() => fetch('/estado?pagina={name}&n=' + (++n) + '&ativa=' +
                        navigator.userActivation.hasBeenActive), 250);
{more}
</script>"""
# The main page opens its pop-up by itself and is stuck for a while, long enough for the
# window's notice of a page that does not answer.
OPENS_AND_STICKS = """
window.open('/painel', 'painel', 'width=600,height=400');
setTimeout(() => {
  const end = Date.now() + 16000;
  while (Date.now() < end) {}
  document.title = 'Escala do dia (livre)';
}, 500);
"""


def pages(main_more=""):
    return {"/": Reply(body=REPORTING.format(title=MAIN_TITLE, name="principal",
                                             more=main_more)),
            "/painel": Reply(body=REPORTING.format(title=POPUP_TITLE, name="painel",
                                                   more=""))}


def reports(server, name):
    """The page's reports so far: [(n, active)]."""
    found = []
    for path in server.paths():
        m = re.match(rf"/estado\?pagina={name}&n=(\d+)&ativa=(true|false)$", path)
        if m:
            found.append((int(m.group(1)), m.group(2) == "true"))
    return found


def active_now(server, name):
    """The activation in a report made after this call."""
    last = max([n for n, _ in reports(server, name)], default=0)
    newer = wait_until(lambda: [a for n, a in reports(server, name) if n > last + 1], 10,
                       what=f"a new report of '{name}'")
    return newer[-1]


def open_server(desk, servers, main_more=""):
    server = servers.zev(json_reply({"papel": "gc"}), pages(main_more))
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(server.base)
    desk.key("Return")
    main = desk.window(app, MAIN_TITLE)
    wait_until(lambda: reports(server, "principal"), 10, what="the page's first report")
    return app, server, main


def choose_exit(desk, wid):
    desk.focus(wid)
    x, y = desk.screen.geometry(wid)[:2]
    shown = len(desk.screen.toplevels())
    click(desk.xenv, x + 18, y + 11)  # "File", first in the menu bar
    wait_until(lambda: len(desk.screen.toplevels()) > shown, 10, what="the File menu")
    desk.key("e")  # "_Exit"


def asking(screen, wid):
    """Whether the engine's question covers the page: it dims the white page to grey."""
    ((corner,),) = pixels(screen, wid, 40, 120, 1, 1)
    return max(corner) - min(corner) < 8 and 60 < max(corner) < 200


def test_the_apps_own_requests_leave_an_untouched_page_as_it_was(desk, servers):
    app, server, main = open_server(desk, servers, OPENS_AND_STICKS)
    popup = desk.window(app, POPUP_TITLE)
    # The hang watch asked and waited for ten seconds: the notice; then the page answered.
    wait_until(lambda: prompt_box(desk.screen, main), 30, what="the notice of a stuck page")
    wait_until(lambda: desk.screen.name(main) == f"{MAIN_TITLE} (livre)", 20,
               what="the page to be free again")
    wait_until(lambda: prompt_box(desk.screen, main) is None, 10,
               what="the notice to go with the page's answer")
    wait_until(lambda: reports(server, "painel"), 10, what="the pop-up's first report")

    assert active_now(server, "principal") is False
    assert active_now(server, "painel") is False
    choose_exit(desk, main)
    assert wait_exit(app, 15) == 0  # no page asked


def leave(desk, app, main, how):
    desk.focus(main)
    if how == "exit":
        choose_exit(desk, main)
    else:
        desk.key(how)


# How the page is left, whether the operator typed in it first, and what follows.
CASES = [
    ("F5", False, "reloaded"),
    ("ctrl+shift+l", False, "server list"),
    ("alt+F4", False, "ended"),
    ("exit", False, "ended"),
    ("exit", True, "asks"),
]


@pytest.mark.parametrize("how, typed, outcome", CASES,
                         ids=["reload", "server-list", "close", "exit", "exit-typed-in"])
def test_only_a_page_the_operator_typed_in_asks_before_it_is_left(desk, servers, how, typed,
                                                                  outcome):
    app, server, main = open_server(desk, servers)
    # The page has lived through a liveness check or two.
    wait_until(lambda: len(reports(server, "principal")) >= 16, 20, what="the page's reports")
    if typed:
        desk.focus(main)
        desk.key("Tab")
        desk.type("abc")
        wait_until(lambda: active_now(server, "principal"), 10, what="the typing to count")
    else:
        assert active_now(server, "principal") is False
    loads = server.paths().count("/")
    leave(desk, app, main, how)
    if outcome == "asks":
        wait_until(lambda: asking(desk.screen, main), 10, what="the page's question")
        desk.key("Tab", "Return")  # "Sair", beside "Ficar na página"
        assert wait_exit(app, 15) == 0
    elif outcome == "ended":
        assert wait_exit(app, 15) == 0
    elif outcome == "reloaded":
        wait_until(lambda: server.paths().count("/") > loads, 10, what="the page to load again")
    else:
        wait_until(lambda: desk.screen.name(main) == LOCAL_TITLE, 10, what="the server list")
