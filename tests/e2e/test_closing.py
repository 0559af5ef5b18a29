"""Closing a window asks its page first: a beforeunload handler keeps the window open until the
operator agrees. File › Exit asks every window's page in turn and closes windows only once all
agreed, and a reload asks once. Ending the app by a termination signal does not ask."""

import signal
import time

import pytest

from harness.app import LOCAL_TITLE, wait_exit, wait_window
from harness.servers import Reply, json_reply
from harness.menus import MenuBar, pixels
from harness.xserver import click, wait_until, xdotool

GUARDED_TITLE = "Trabalho não salvo"
GUARDED_PAGE = f"""<title>{GUARDED_TITLE}</title><body style="height:100vh">
<script>
addEventListener('beforeunload', (e) => {{ e.preventDefault(); e.returnValue = ''; }});
addEventListener('click', () => {{ document.title = '{GUARDED_TITLE} (clicado)'; }});
</script>"""
CLICKED = f"{GUARDED_TITLE} (clicado)"
# The main window's inner height at start (the rest is the menu bar), and where "Recarregar a
# tela" is in the menu bar.
INNER_HEIGHT = 950
SERVIDOR, RECARREGAR = 4, 1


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


def test_going_back_to_the_server_list_asks_the_page_first(launch, sandbox, screen, servers):
    app, window = open_guarded(launch, sandbox, screen, servers)
    env = display_env(screen)
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "key", "ctrl+shift+l")  # Servidor › Trocar de servidor…
    wait_until(lambda: asking(screen, window), 10, what="the page's question")
    xdotool(env, "key", "Return")  # the safe answer: stay
    wait_until(lambda: not asking(screen, window), 10, what="the question to go")
    time.sleep(2)  # a request left waiting would have gone on by now
    assert screen.name(window) == CLICKED

    xdotool(env, "key", "ctrl+shift+l")
    wait_until(lambda: asking(screen, window), 10, what="the page's question again")
    xdotool(env, "key", "Tab", "Return")  # "Sair"
    wait_until(lambda: screen.name(window) == LOCAL_TITLE, 10, what="the server list")
    assert app.running()


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGINT], ids=["SIGTERM", "SIGINT"])
def test_a_termination_signal_ends_without_asking(launch, sandbox, screen, servers, signum):
    app, _ = open_guarded(launch, sandbox, screen, servers)
    app.signal(signum)
    assert wait_exit(app, 15) == 0


# At a desktop (openbox): the main window's page, touched, opens a guarded pop-up of its own.
POPUP_TITLE = "Relatório não salvo"
OPENER_PAGE = f"""<title>{GUARDED_TITLE}</title><body style="height:100vh">
<script>
addEventListener('beforeunload', (e) => {{ e.preventDefault(); e.returnValue = ''; }});
addEventListener('click', () => {{
  document.title = '{GUARDED_TITLE} (clicado)';
  if (!window.aberta) window.aberta = window.open('/relatorio', 'relatorio', 'width=700,height=500');
}});
</script>"""
POPUP_PAGE = GUARDED_PAGE.replace(GUARDED_TITLE, POPUP_TITLE)
PLAIN_PAGE = f"""<title>{GUARDED_TITLE}</title><body style="height:100vh">
<script>
addEventListener('click', () => {{
  document.title = '{GUARDED_TITLE} (clicado)';
  if (!window.aberta) window.aberta = window.open('/relatorio', 'relatorio', 'width=700,height=500');
}});
</script>"""
PLAIN_POPUP = f"<title>{POPUP_TITLE}</title><body style='height:100vh'>"


def touch(desk, app, title, clicked):
    """A real click in the middle of the window named title; waits for the page's answer."""
    window = desk.window(app, title)
    x, y, width, height = desk.screen.geometry(window)
    desk.click(x + width // 2, y + height // 2)
    wait_until(lambda: desk.screen.windows_named(clicked), 10, what=f"the click in '{title}'")
    return window


def open_at_desk(desk, servers, main_page, popup_page):
    """The app started plainly, the server typed in; returns the server and the main window,
    clicked once (which opens the pop-up), and the app."""
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=main_page), "/relatorio": Reply(body=popup_page)})
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(server.base)
    desk.key("Return")
    main = touch(desk, app, GUARDED_TITLE, CLICKED)
    return server, main, app


def choose_exit(desk, window):
    desk.focus(window)
    x, y = desk.screen.geometry(window)[:2]
    shown = len(desk.screen.toplevels())
    click(desk.xenv, x + 18, y + 11)  # "File", first in the menu bar
    wait_until(lambda: len(desk.screen.toplevels()) > shown, 10, what="the File menu")
    desk.key("e")  # "_Exit"


def test_the_menus_exit_closes_no_window_until_every_page_agreed(desk, servers):
    _, main, app = open_at_desk(desk, servers, OPENER_PAGE, POPUP_PAGE)
    popup = touch(desk, app, POPUP_TITLE, f"{POPUP_TITLE} (clicado)")

    choose_exit(desk, popup)
    wait_until(lambda: asking(desk.screen, main), 10, what="the main window's question")
    assert desk.screen.active() == main  # brought forward, from the pop-up's menu
    desk.key("Tab", "Return")  # "Sair"
    wait_until(lambda: asking(desk.screen, popup), 10, what="the pop-up's question next")
    desk.key("Return")  # the default: "Ficar na página"
    wait_until(lambda: not asking(desk.screen, popup), 10, what="the question to go")
    time.sleep(2)  # an exit that went on would have closed windows by now
    assert app.running() and desk.screen.windows_named(f"{POPUP_TITLE} (clicado)") == [popup]
    assert desk.screen.windows_named(CLICKED) == [main]  # kept, with its page

    # The main window and its menu go on working: Servidor › Trocar de servidor… asks again.
    desk.focus(main)
    desk.key("ctrl+shift+l")
    wait_until(lambda: asking(desk.screen, main), 10, what="the main window's question again")
    desk.key("Tab", "Return")  # "Sair"
    wait_until(lambda: desk.screen.name(main) == LOCAL_TITLE, 10, what="the server list")

    choose_exit(desk, popup)
    wait_until(lambda: asking(desk.screen, popup), 10, what="the pop-up's question again")
    desk.key("Tab", "Return")  # "Sair"
    assert wait_exit(app, 15) == 0


def test_the_menus_exit_ends_at_once_when_no_page_has_unsaved_work(desk, servers):
    _, main, app = open_at_desk(desk, servers, PLAIN_PAGE, PLAIN_POPUP)
    desk.window(app, POPUP_TITLE)
    choose_exit(desk, main)
    assert wait_exit(app, 10) == 0


@pytest.mark.parametrize("how", ["F5", "ctrl+r", "menu"])
def test_reloading_a_page_with_unsaved_work_asks_once(desk, servers, how):
    server, main, _ = open_at_desk(desk, servers, GUARDED_PAGE, "")
    loads = server.paths().count("/")
    desk.focus(main)
    if how == "menu":
        bar = MenuBar(desk.screen, desk.xenv, click)
        bar.choose(main, desk.screen.geometry(main)[3] - INNER_HEIGHT, SERVIDOR, RECARREGAR)
    else:
        desk.key(how)
    wait_until(lambda: asking(desk.screen, main), 10, what="the page's question")
    desk.key("Tab", "Return")  # "Sair"
    wait_until(lambda: server.paths().count("/") > loads, 10, what="the page to load again")
    wait_until(lambda: desk.screen.name(main) == GUARDED_TITLE, 10, what="the reloaded page")
    time.sleep(1)
    assert not asking(desk.screen, main)
