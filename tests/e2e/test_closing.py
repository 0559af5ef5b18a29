"""Closing a window asks its page first: a beforeunload handler keeps the window open until the
operator agrees. Ending the app (a termination signal) does not ask."""

import signal
import time

import pytest

from harness.app import LOCAL_TITLE, wait_exit, wait_window
from harness.servers import Reply, json_reply
from harness.menus import pixels
from harness.xserver import click, wait_until, xdotool

GUARDED_TITLE = "Trabalho não salvo"
GUARDED_PAGE = f"""<title>{GUARDED_TITLE}</title><body style="height:100vh">
<script>
addEventListener('beforeunload', (e) => {{ e.preventDefault(); e.returnValue = ''; }});
addEventListener('click', () => {{ document.title = '{GUARDED_TITLE} (clicado)'; }});
</script>"""
CLICKED = f"{GUARDED_TITLE} (clicado)"


def activate(screen, title):
    """A real click in the page: the engine asks beforeunload only of a page the user touched."""
    window = wait_until(lambda: screen.windows_named(title), 10, what=f"'{title}'")[0]
    x, y, width, height = screen.geometry(window)
    click(display_env(screen), x + width // 2, y + height // 2)
    wait_until(lambda: screen.windows_named(CLICKED), 10, what="the click to reach the page")
    return window


def asking(screen, window):
    """Whether the engine's question covers the page: it dims the white page to grey."""
    ((corner,),) = pixels(screen, window, 40, 120, 1, 1)
    # Grey, neither the white page nor the black of a window going away.
    return max(corner) - min(corner) < 8 and 60 < max(corner) < 200


def open_guarded(launch, sandbox, screen, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=GUARDED_PAGE)})
    app = launch(sandbox.env())
    chooser = wait_window(screen, app, LOCAL_TITLE)
    xdotool(display_env(screen), "windowfocus", "--sync", str(chooser))
    xdotool(display_env(screen), "type", "--delay", "40", server.base)
    xdotool(display_env(screen), "key", "Return")
    wait_window(screen, app, GUARDED_TITLE)
    return app, activate(screen, GUARDED_TITLE)


def display_env(screen):
    return {"DISPLAY": screen.display_name}


def test_the_close_button_asks_the_page_and_closes_when_it_agrees(launch, sandbox, screen,
                                                                 servers):
    app, window = open_guarded(launch, sandbox, screen, servers)
    assert not asking(screen, window)

    screen.delete(window)
    wait_until(lambda: asking(screen, window), 10, what="the page's question")
    xdotool(display_env(screen), "windowfocus", "--sync", str(window))
    xdotool(display_env(screen), "key", "Escape")  # stay on the page
    wait_until(lambda: not asking(screen, window), 10, what="the question to go")
    assert app.running() and screen.windows_named(CLICKED) == [window]

    # The menu's Close (its shortcut) asks as well.
    xdotool(display_env(screen), "windowfocus", "--sync", str(window))
    xdotool(display_env(screen), "key", "alt+F4")
    wait_until(lambda: asking(screen, window), 10, what="the page's question again")
    xdotool(display_env(screen), "key", "Return")  # the safe answer: stay on the page
    wait_until(lambda: not asking(screen, window), 10, what="the question to go again")
    time.sleep(2)  # a request left waiting would have gone on by now
    assert app.running() and screen.windows_named(CLICKED) == [window]

    xdotool(display_env(screen), "key", "alt+F4")
    wait_until(lambda: asking(screen, window), 10, what="the page's question a third time")
    xdotool(display_env(screen), "key", "Tab", "Return")  # "Sair", beside "Ficar na página"
    assert wait_exit(app, 15) == 0


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGINT], ids=["SIGTERM", "SIGINT"])
def test_a_termination_signal_ends_without_asking(launch, sandbox, screen, servers, signum):
    app, _ = open_guarded(launch, sandbox, screen, servers)
    app.signal(signum)
    assert wait_exit(app, 15) == 0


def test_the_menus_exit_ends_without_asking(launch, sandbox, screen, servers):
    app, window = open_guarded(launch, sandbox, screen, servers)
    env = display_env(screen)
    x, y = screen.geometry(window)[:2]
    shown = len(screen.toplevels())
    click(env, x + 18, y + 11)  # "File", first in the menu bar
    wait_until(lambda: len(screen.toplevels()) > shown, 10, what="the File menu")
    xdotool(env, "key", "e")  # "_Exit"
    assert wait_exit(app, 15) == 0
