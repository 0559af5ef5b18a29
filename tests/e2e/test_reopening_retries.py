"""The app started before its server: the automatic reopening of the last server goes on
trying while the server does not answer, opens it once it does, and stops when the operator
turns to something else. Plain runs (with storage that survives a restart) for the real start,
the driven app for what the page shows."""

import signal
import time

import pytest

from harness.app import LOCAL_TITLE, free_port, wait_exit, wait_window
from harness.chooser import message, record
from harness.servers import PAPEL_PATH, Reply, json_reply
from harness.xserver import wait_until, xdotool

GC = json_reply({"papel": "gc"})
SERVER_TITLE = "Servidor do estúdio"
SERVER_PAGES = {"/": Reply(body=f"<title>{SERVER_TITLE}</title>")}
NICKNAME = "GC Estúdio A"
NO_ANSWER = f"{NICKNAME}: O servidor não respondeu (io: "


def retry_line(seconds):
    return f"Tentando de novo em {seconds} s…"


def reopen_last(chooser, base, others=()):
    """The app's start with `base` as the last server (nickname NICKNAME)."""
    chooser.seed([record(base, apelido=NICKNAME), *others], last=base)
    chooser.start()


def wait_retry(chooser, seconds, timeout=15):
    return chooser.wait_state(lambda s: s["retry"] == retry_line(seconds), timeout,
                              what=f"the line '{retry_line(seconds)}'")


def no_more_tries(servers, port, seconds):
    """A server now listening on the port hears nothing."""
    late = servers.http({PAPEL_PATH: GC, **SERVER_PAGES}, port=port)
    time.sleep(seconds)
    assert late.paths() == []


@pytest.fixture
def retrying(chooser, servers):
    """The driven app at start, its last server on a port where nothing listens yet; another
    saved server, "Outro", answers."""
    port = free_port()
    other = servers.zev(GC, {"/": Reply(body="<title>Outro</title>")})
    reopen_last(chooser, f"http://127.0.0.1:{port}", [record(other.base, apelido="Outro")])
    return chooser, port, other


def test_a_last_server_that_does_not_answer_is_tried_again_with_growing_pauses(retrying):
    chooser, _, _ = retrying
    state = wait_retry(chooser, 2)
    assert state["screen"] == "escolha" and message(state).startswith(NO_ANSWER)
    for seconds in (1, 4, 3, 8):
        state = wait_retry(chooser, seconds)
        assert message(state).startswith(NO_ANSWER)


@pytest.mark.parametrize("how", ["cancelar", "typing", "another-server"])
def test_the_operator_stops_the_tries(retrying, servers, how):
    chooser, port, other = retrying
    wait_retry(chooser, 4)
    if how == "another-server":
        chooser.click_row(1)
        chooser.wait_server_page(other)
        no_more_tries(servers, port, 5)
        return
    if how == "cancelar":
        chooser.cancel_retries()
    else:
        chooser.fill("192.168.1.")
    no_more_tries(servers, port, 5)
    state = chooser.state()
    assert state["screen"] == "escolha" and state["retry"] is None
    if how == "cancelar":
        assert message(state).startswith(NO_ANSWER)


def test_a_server_that_comes_up_with_another_role_stops_the_tries(retrying, servers):
    chooser, port, _ = retrying
    wait_retry(chooser, 2)
    ingest = servers.http({PAPEL_PATH: json_reply({"papel": "ingest"}), **SERVER_PAGES}, port=port)
    state = chooser.wait_state(lambda s: s["retry"] is None, what="the tries to end")
    assert message(state) == "Esse endereço é de um ZEV Ingest. Abra pelo aplicativo ZEV Ingest."
    time.sleep(3)
    assert ingest.paths() == [PAPEL_PATH] and chooser.state()["screen"] == "escolha"


# Failures that are not a server still coming up, and an opening the operator asked for.
NOT_RETRIED = {
    "not-a-server": (Reply(body="<title>roteador</title>"), "Isso não é um servidor ZEV."),
    "error-status": (Reply(503, "text/plain", "ocupado"),
                     "O servidor não respondeu (http status: 503)."),
}


@pytest.mark.parametrize("case", NOT_RETRIED)
def test_an_answer_that_is_not_the_server_is_not_tried_again(chooser, servers, case):
    reply, text = NOT_RETRIED[case]
    server = servers.http({PAPEL_PATH: reply})
    reopen_last(chooser, server.base)
    state = chooser.wait_state(lambda s: s["messages"])
    assert message(state) == f"{NICKNAME}: {text}" and state["retry"] is None
    time.sleep(3)  # longer than the first pause
    assert server.paths() == [PAPEL_PATH] and chooser.state()["retry"] is None


@pytest.mark.parametrize("query", ["", "?escolher=1"])
def test_a_server_picked_from_the_list_is_not_tried_again(chooser, servers, query):
    port = free_port()
    base = f"http://127.0.0.1:{port}"
    chooser.seed([record(base, apelido=NICKNAME)], last=None if query == "" else base)
    chooser.load(query)
    chooser.click_row(0)
    state = chooser.wait_state(lambda s: s["messages"])
    assert message(state).startswith(NO_ANSWER) and state["retry"] is None
    no_more_tries(servers, port, 3)
    assert chooser.state()["retry"] is None


# Plain runs: the saved servers survive the restart only without automation.

def type_address(screen, window, address):
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "type", "--delay", "40", address)
    xdotool(env, "key", "Return")


def save_a_server(launch, sandbox, screen, servers):
    """A first run in which the operator adds a server by typing; the server then stops."""
    server = servers.http({PAPEL_PATH: GC, **SERVER_PAGES})
    app = launch(sandbox.env())
    type_address(screen, wait_window(screen, app, LOCAL_TITLE), server.base)
    window = wait_window(screen, app, SERVER_TITLE)
    app.signal(signal.SIGTERM)
    assert wait_exit(app, 15) == 0, app.stderr()
    server.close()
    return server.port


def test_the_app_started_before_its_server_opens_it_once_it_answers(launch, sandbox, screen,
                                                                     servers):
    port = save_a_server(launch, sandbox, screen, servers)
    app = launch(sandbox.env())
    wait_window(screen, app, LOCAL_TITLE)
    time.sleep(5)
    assert screen.windows_named(LOCAL_TITLE) and not screen.windows_named(SERVER_TITLE)
    server = servers.http({PAPEL_PATH: GC, **SERVER_PAGES}, port=port)
    wait_window(screen, app, SERVER_TITLE, timeout=30)
    assert server.paths() == [PAPEL_PATH, "/"]


def test_a_server_that_never_starts_is_tried_until_cancelled(launch, sandbox, screen, servers):
    port = save_a_server(launch, sandbox, screen, servers)
    peer = servers.silent(port)  # takes connections, never answers: every try times out
    app = launch(sandbox.env())
    window = wait_window(screen, app, LOCAL_TITLE)
    wait_until(lambda: len(peer.connections) >= 3, 40, what="two tries after the opening")
    # After the failed opening the address field has the keyboard; Cancelar comes next.
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "key", "Tab", "space")
    tries = len(peer.connections)
    time.sleep(14)  # longer than the 8 s pause and the try's 3 s
    assert len(peer.connections) == tries
    assert screen.windows_named(LOCAL_TITLE)
