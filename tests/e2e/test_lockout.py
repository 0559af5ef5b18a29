"""A server's page can never lock the operator out: a page stuck in a script or in a loop of
dialogs still lets the menu take the main window back to the server list, reload it, or close
it; a page that stays stuck gets the window's notice. Normal runs, driven by real keys: under
automation the engine answers the page's dialogs by itself."""

import time

import pytest

from harness.app import LOCAL_TITLE, wait_window
from harness.prompts import prompt_box
from harness.servers import Reply, json_reply
from harness.xserver import click, wait_until, xdotool

# Stuck once it has been shown with its title.
HUNG = """<title>{title}</title><script>
setTimeout(() => {{ for (;;) {{}} }}, 300);
</script>"""
ALERTS = """<title>{title}</title><script>
setTimeout(() => {{ for (let i = 0; ; i++) alert('aviso ' + i); }}, 300);
</script>"""
# Three dialogs in a row; the title says when they are over.
THREE_THEN_MANY = """<title>avisos</title><script>
setTimeout(() => {
  alert('um'); alert('dois'); alert('tres');
  for (let i = 0; i < 50; i++) alert('mais ' + i);
  document.title = 'avisos acabaram';
}, 300);
</script>"""


def env_of(screen):
    return {"DISPLAY": screen.display_name}


def open_server(launch, sandbox, screen, servers, body, title):
    """Starts the app plainly and opens a server whose page is `body`, by typing its address
    into the server list as an operator does."""
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=body)})
    app = launch(sandbox.env())
    chooser = wait_window(screen, app, LOCAL_TITLE)
    env = env_of(screen)
    xdotool(env, "windowfocus", "--sync", str(chooser))
    xdotool(env, "type", "--delay", "40", server.base)
    xdotool(env, "key", "Return")
    window = wait_window(screen, app, title)
    time.sleep(1)  # the page is stuck by now
    return app, window, server


@pytest.mark.parametrize("body", [HUNG, ALERTS], ids=["script", "dialogs"])
def test_the_server_list_is_always_reachable(launch, sandbox, screen, servers, body):
    app, window, server = open_server(launch, sandbox, screen, servers,
                                      body.format(title="presa"), "presa")
    env = env_of(screen)
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "key", "ctrl+shift+l")
    wait_until(lambda: screen.name(window) == LOCAL_TITLE, 10, what="the server list")
    time.sleep(3)  # the ended page leaves no notice of a crash over the list
    assert screen.name(window) == LOCAL_TITLE and app.running()


@pytest.mark.parametrize("body", [HUNG, ALERTS], ids=["script", "dialogs"])
def test_reload_and_close_act_on_a_stuck_page(launch, sandbox, screen, servers, body):
    app, window, server = open_server(launch, sandbox, screen, servers,
                                      body.format(title="presa"), "presa")
    env = env_of(screen)
    loads = server.paths().count("/")
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "key", "F5")
    wait_until(lambda: server.paths().count("/") > loads, 10, what="the page to load again")
    time.sleep(1)
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "key", "alt+F4")
    wait_until(lambda: not app.running(), 10, what="the app to end with its window")


def test_a_page_stuck_for_ten_seconds_gets_a_notice_that_reloads(launch, sandbox, screen,
                                                                 servers):
    app, window, server = open_server(launch, sandbox, screen, servers,
                                      HUNG.format(title="presa"), "presa")
    env = env_of(screen)
    assert prompt_box(screen, window) is None
    left, top, right, bottom = wait_until(lambda: prompt_box(screen, window), 20,
                                          what="the notice of a stuck page")
    loads = server.paths().count("/")
    x, y = screen.geometry(window)[:2]
    click(env, x + right - 55, y + (top + bottom) // 2)  # "Recarregar", the last button
    wait_until(lambda: server.paths().count("/") > loads, 10, what="the page to load again")


def test_after_two_dialogs_the_third_offers_to_stop_them(launch, sandbox, screen, servers):
    app, window, _ = open_server(launch, sandbox, screen, servers, THREE_THEN_MANY, "avisos")
    env = env_of(screen)
    xdotool(env, "windowfocus", "--sync", str(window))
    for _ in range(2):
        xdotool(env, "key", "Return")  # "OK"
        time.sleep(0.5)
    # The third: from "OK" back to the offer, tick it, and answer.
    xdotool(env, "key", "shift+Tab", "space", "Tab", "Return")
    wait_until(lambda: screen.name(window) == "avisos acabaram", 10,
               what="the page to go on without showing its other dialogs")


# One dialog every 2.6 s, each after the last was answered: never two others within 5 s. The
# title says which one comes (shortly before it shows), and when they are over.
EVERY_FEW_SECONDS = """<title>aviso 0</title><script>
let i = 0;
const proximo = () => setTimeout(() => {
  i++;
  if (i > 8) { document.title = 'avisos acabaram'; return; }
  document.title = 'aviso ' + i;
  setTimeout(() => { alert('aviso ' + i); proximo(); }, 300);
}, 2300);
proximo();
</script>"""


def test_a_dialog_every_few_seconds_soon_offers_to_stop_them(launch, sandbox, screen, servers):
    app, window, _ = open_server(launch, sandbox, screen, servers, EVERY_FEW_SECONDS,
                                 "aviso 0")
    env = env_of(screen)
    for i in range(1, 6):
        wait_until(lambda: screen.name(window) == f"aviso {i}", 15, what=f"dialog {i}")
        time.sleep(1)
        xdotool(env, "windowfocus", "--sync", str(window))
        xdotool(env, "key", "Return")  # "OK"
    # The sixth offers to stop them: tick it, and answer.
    wait_until(lambda: screen.name(window) == "aviso 6", 15, what="dialog 6")
    time.sleep(1)
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "key", "shift+Tab", "space", "Tab", "Return")
    wait_until(lambda: screen.name(window) == "avisos acabaram", 15,
               what="the page to go on without showing its other dialogs")
