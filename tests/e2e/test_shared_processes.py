"""A pop-up runs in the web process of the page that opened it: a question in one window holds
the pages of the others, and ending that process ends them all. So a page held by another
window's dialog is not taken for stuck (that window comes forward instead), ending a process
that other windows share asks first, and every window whose page went with it says so. Plain
runs under openbox with real keys: under automation the engine answers beforeunload itself."""

import json
import time

import pytest

from harness.app import LOCAL_TITLE, SANITIZED
from harness.jupyter import jupyter  # noqa: F401  (the fixture)
from harness.menus import pixels
from harness.overlay import window_image
from harness.prompts import BUTTON_WIDTH, DEAF, SPACING, prompt_box
from harness.servers import Reply, json_reply
from harness.xserver import click, wait_until

MAIN_TITLE = "Tela principal"
POPUP_TITLE = "Painel"
CRASH_TITLE = "ZEV — A tela parou de responder"
# A click in the main page opens the pop-up, once.
MAIN_PAGE = f"""<title>{MAIN_TITLE}</title><body style="height:100vh"><script>
addEventListener('click', () => {{
  document.title = '{MAIN_TITLE} (clicado)';
  if (!window.painel) window.painel = window.open('/painel', 'painel', 'width=700,height=500');
}});
</script>"""
# Unsaved work once clicked.
GUARDED_POPUP = f"""<title>{POPUP_TITLE}</title><body style="height:100vh"><script>
addEventListener('beforeunload', (e) => {{ e.preventDefault(); e.returnValue = ''; }});
addEventListener('click', () => {{ document.title = '{POPUP_TITLE} (clicado)'; }});
</script>"""
# Stuck in a script a moment after its click.
HUNG_POPUP = f"""<title>{POPUP_TITLE}</title><body style="height:100vh"><script>
addEventListener('click', () => {{
  document.title = '{POPUP_TITLE} (clicado)';
  setTimeout(() => {{ for (;;) {{}} }}, 300);
}});
</script>"""


def touch(desk, app, title):
    window = desk.window(app, title)
    x, y, width, height = desk.screen.geometry(window)
    click(desk.xenv, x + width // 2, y + height // 2)  # the pointer may be there already
    wait_until(lambda: desk.screen.name(window) == f"{title} (clicado)", 10,
               what=f"the click in '{title}'")
    return window


def open_with_popup(desk, servers, popup_page):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=MAIN_PAGE), "/painel": Reply(body=popup_page)})
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(server.base)
    desk.key("Return")
    main = touch(desk, app, MAIN_TITLE)
    popup = touch(desk, app, POPUP_TITLE)
    return app, server, main, popup


def question_box(screen, wid):
    """The dark box of the window's question in the top band, across the whole width (its
    text names windows, so it may be wide), or None."""
    image = window_image(screen.display_name, wid).convert("L")
    dark = [(x, y) for y in range(28, 160, 2) for x in range(0, image.size[0], 2)
            if image.getpixel((x, y)) < 128]
    if len(dark) < 200:
        return None
    xs, ys = [p[0] for p in dark], [p[1] for p in dark]
    return min(xs), min(ys), max(xs), max(ys)


def accent_share(image, x, y):
    """The share of coloured (not grey) pixels in a small box around (x, y)."""
    box = [image.getpixel((i, j)) for i in range(x - 30, x + 30, 3) for j in range(y - 4, y + 5)]
    return sum(1 for rgb in box if max(rgb) - min(rgb) > 40) / len(box)


def end_process(desk, wid):
    """Clicks "Encerrar", the button before the last ("Esperar")."""
    _, top, right, bottom = question_box(desk.screen, wid)
    time.sleep(DEAF)
    x, y = desk.screen.geometry(wid)[:2]
    click(desk.xenv, x + right - BUTTON_WIDTH - SPACING - BUTTON_WIDTH // 2, y + (top + bottom) // 2)


def asking(screen, window):
    """Whether the page's question covers it: the white page dimmed to grey."""
    ((corner,),) = pixels(screen, window, 40, 120, 1, 1)
    return max(corner) - min(corner) < 8 and 60 < max(corner) < 200


def test_a_question_in_a_popup_holds_the_main_window_without_making_it_look_stuck(desk,
                                                                                   servers):
    app, server, main, popup = open_with_popup(desk, servers, GUARDED_POPUP)
    desk.focus(popup)
    desk.key("F5")
    wait_until(lambda: asking(desk.screen, popup), 10, what="the pop-up's question")

    # The main window's page cannot answer while the question waits: past the ten seconds of a
    # stuck page, the pop-up with the question comes forward instead of a notice.
    desk.focus(main)
    wait_until(lambda: desk.screen.active() == popup, 20, what="the pop-up to come forward")
    time.sleep(1)
    assert prompt_box(desk.screen, main) is None

    # Reloading the main window waits for the answer rather than ending the pop-up's page.
    loads = server.paths().count("/")
    desk.focus(main)
    desk.key("ctrl+r")
    wait_until(lambda: desk.screen.active() == popup, 10, what="the pop-up to come forward")
    time.sleep(3)  # the 1.5 s of the leave guard are long over
    assert server.paths().count("/") == loads
    assert asking(desk.screen, popup) and desk.screen.name(popup) == f"{POPUP_TITLE} (clicado)"

    desk.key("Return")  # "Ficar na página": the pop-up keeps its work, the reload goes on
    wait_until(lambda: server.paths().count("/") > loads, 10, what="the main window's reload")
    wait_until(lambda: desk.screen.name(main) == MAIN_TITLE, 10, what="the reloaded page")
    time.sleep(1)
    assert desk.screen.name(popup) == f"{POPUP_TITLE} (clicado)"
    assert CRASH_TITLE not in desk.titles.names(popup) and app.running()


@pytest.mark.parametrize("how", ["ctrl+r", "notice"])
def test_ending_a_shared_process_asks_and_every_window_of_it_shows_the_notice(desk, servers,
                                                                             how):
    app, server, main, popup = open_with_popup(desk, servers, HUNG_POPUP)
    time.sleep(1)  # the pop-up's page, and with it the main window's, is stuck by now
    loads = server.paths().count("/")
    desk.focus(main)
    if how == "ctrl+r":
        desk.key("ctrl+r")
    else:  # "Recarregar" of the notice that the stuck page gets after ten seconds
        _, top, right, bottom = wait_until(lambda: prompt_box(desk.screen, main), 20,
                                           what="the notice of a stuck page")
        x, y = desk.screen.geometry(main)[:2]
        click(desk.xenv, x + right - BUTTON_WIDTH // 2, y + (top + bottom) // 2)
        time.sleep(1)  # the notice gives way to the question
    wait_until(lambda: question_box(desk.screen, main), 10, what="the question before ending")
    time.sleep(2)
    assert server.paths().count("/") == loads  # nothing ended without the operator
    assert desk.screen.name(popup) == f"{POPUP_TITLE} (clicado)"

    end_process(desk, main)
    wait_until(lambda: server.paths().count("/") > loads, 10, what="the main window's reload")
    wait_until(lambda: desk.screen.name(main) == MAIN_TITLE, 10, what="the reloaded page")
    # Not a frozen picture: the pop-up says that its page ended, and offers "Recarregar".
    wait_until(lambda: desk.screen.name(popup) == CRASH_TITLE, 10, what="the pop-up's notice")
    time.sleep(4)  # it waits for the operator, without reloading by itself
    assert desk.screen.name(popup) == CRASH_TITLE
    assert server.paths().count("/painel") == 1

# Once clicked, keeps the main window's page (and so the process) busy for four seconds.
BUSY_OPENER_POPUP = f"""<title>{POPUP_TITLE}</title><body style="height:100vh"><script>
addEventListener('click', () => {{
  document.title = '{POPUP_TITLE} (clicado)';
  opener.setTimeout(() => {{ const t = Date.now(); while (Date.now() - t < 4000) {{}} }}, 300);
}});
</script>"""
COUNTING_MAIN = MAIN_PAGE.replace(
    "document.title = '" + MAIN_TITLE + " (clicado)';",
    "window.n = (window.n || 0) + 1; document.title = window.n > 1 ? 'vivo ' + window.n : '"
    + MAIN_TITLE + " (clicado)';")


def test_closing_a_popup_while_its_opener_computes_waits_for_it(desk, servers):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=COUNTING_MAIN), "/painel": Reply(body=BUSY_OPENER_POPUP)})
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(server.base)
    desk.key("Return")
    main = touch(desk, app, MAIN_TITLE)
    popup = touch(desk, app, POPUP_TITLE)
    time.sleep(0.5)  # the opener computes now
    desk.focus(popup)
    desk.key("alt+F4")
    wait_until(lambda: popup not in desk.screen.toplevels(), 15, what="the pop-up to close")
    time.sleep(1)
    # The main window kept its page, alive: a click still reaches it.
    x, y, width, height = desk.screen.geometry(main)
    desk.click(x + width // 2, y + height // 2)
    wait_until(lambda: desk.screen.name(main) == "vivo 2", 10, what="the main page to answer")
    assert server.paths().count("/") == 1 and CRASH_TITLE not in desk.titles.names(main)


# A pop-up that shows that its page runs: its title counts.
TICKING_POPUP = f"""<title>{POPUP_TITLE} 0</title><script>
let n = 0; setInterval(() => {{ document.title = '{POPUP_TITLE} ' + (++n); }}, 200);
</script>"""
# Another server's page, stuck a moment after its click.
HUNG_PAGE = """<title>Outro servidor</title><body style="height:100vh"><script>
addEventListener('click', () => {
  document.title = 'Outro servidor (clicado)';
  setTimeout(() => { for (;;) {} }, 300);
});
</script>"""


@pytest.mark.parametrize("host", ["127.0.0.1", "127.0.0.2"],
                         ids=["same-host-other-port", "other-host"])
def test_a_server_opened_in_the_main_window_gets_a_process_of_its_own(desk, servers, host):
    """Server A's pop-up keeps its opener, the main window; the operator then opens server B
    in the main window (another port of A's host, or another host): B's page does not share
    A's process, so A's pop-up runs while B's page is stuck, and B's stuck page is ended at
    once, without a question."""
    first = servers.zev(json_reply({"papel": "gc"}),
                        {"/": Reply(body=MAIN_PAGE), "/painel": Reply(body=TICKING_POPUP)})
    other = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=HUNG_PAGE)}, host=host)
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(first.base)
    desk.key("Return")
    main = touch(desk, app, MAIN_TITLE)
    popup = wait_until(lambda: [w for w in desk.screen.toplevels()
                                if desk.screen.name(w).startswith(POPUP_TITLE)], 10,
                       what="the pop-up")[0]
    desk.focus(main)
    desk.key("ctrl+shift+l")  # the main window goes on to another server
    wait_until(lambda: desk.screen.name(main) == LOCAL_TITLE, 10, what="the server list")
    time.sleep(1)
    desk.type(other.base)
    desk.key("Return")
    main = touch(desk, app, "Outro servidor")  # the main window, with a web view of its own
    time.sleep(1)  # stuck by now
    # B's stuck page holds no other server's window: A's pop-up goes on.
    before = desk.screen.name(popup)
    wait_until(lambda: desk.screen.name(popup) != before, 10, what="the pop-up's page to run")
    loads = other.paths().count("/")
    desk.focus(main)
    desk.key("ctrl+r")
    # Another process: the stuck page is ended at once (a question would hold the reload), and
    # the pop-up goes on.
    wait_until(lambda: other.paths().count("/") > loads, 10, what="the main window's reload")
    before = desk.screen.name(popup)
    wait_until(lambda: desk.screen.name(popup) != before, 10, what="the pop-up's page to run")
    assert before.startswith(POPUP_TITLE)


# A server's page whose first click opens another server's pop-up (on another port of its
# host, with its opener) and whose second click makes it stuck.
OPENS_OTHER_SERVER = """<title>{title}</title><body style="height:100vh"><script>
addEventListener('click', () => {{
  if (!window.painel) {{
    document.title = '{title} (clicado)';
    window.painel = window.open('{url}', 'painel', 'width=700,height=500');
    return;
  }}
  document.title = '{title} (presa)';
  setTimeout(() => {{ for (;;) {{}} }}, 300);
}});
</script>"""


def test_ending_a_process_that_another_servers_window_shares_waits_by_default(desk, servers):
    first = servers.zev(json_reply({"papel": "gc"}), {"/painel": Reply(body=TICKING_POPUP)})
    page = OPENS_OTHER_SERVER.format(title=MAIN_TITLE, url=first.url("/painel"))
    other = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=page)})
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(other.base)
    desk.key("Return")
    main = touch(desk, app, MAIN_TITLE)
    popup = wait_until(lambda: [w for w in desk.screen.toplevels()
                                if desk.screen.name(w).startswith(POPUP_TITLE)], 10,
                       what="the other server's pop-up")[0]
    before = desk.screen.name(popup)
    wait_until(lambda: desk.screen.name(popup) != before, 10, what="the pop-up's page to run")
    desk.focus(main)
    x, y, width, height = desk.screen.geometry(main)
    click(desk.xenv, x + width // 2, y + height // 2)
    wait_until(lambda: desk.screen.name(main) == f"{MAIN_TITLE} (presa)", 10,
               what="the second click")
    time.sleep(1)  # stuck by now
    loads = other.paths().count("/")
    desk.key("ctrl+r")
    _, top, right, bottom = wait_until(lambda: question_box(desk.screen, main), 15,
                                       what="the question before ending")
    # The default button, drawn in the accent colour, is the last one: "Esperar".
    image = window_image(desk.screen.display_name, main)
    middle = (top + bottom) // 2
    wait_x = right - BUTTON_WIDTH // 2
    end_x = wait_x - BUTTON_WIDTH - SPACING
    assert accent_share(image, wait_x, middle) > 0.5 > accent_share(image, end_x, middle)
    time.sleep(DEAF)
    x, y = desk.screen.geometry(main)[:2]
    click(desk.xenv, x + wait_x, y + middle)
    wait_until(lambda: question_box(desk.screen, main) is None, 10, what="the question to go")
    time.sleep(2)  # an ended process would have reloaded the page by now
    assert other.paths().count("/") == loads
    assert desk.screen.name(popup) != CRASH_TITLE and app.running()


# A link with the target "_blank" opens its pop-up without an opener; a click beside it makes
# the page stuck.
LINK_PAGE = f"""<title>{MAIN_TITLE}</title><body style="margin:0;height:100vh">
<a href="/painel" target="_blank" style="display:block;width:300px;height:200px">painel</a>
<script>
addEventListener('click', (e) => {{
  if (e.target.tagName === 'A') return;
  document.title = '{MAIN_TITLE} (clicado)';
  setTimeout(() => {{ for (;;) {{}} }}, 300);
}});
</script>"""


def test_a_popup_opened_without_its_opener_is_not_asked_about(desk, servers):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=LINK_PAGE), "/painel": Reply(body=TICKING_POPUP)})
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(server.base)
    desk.key("Return")
    main = desk.window(app, MAIN_TITLE)
    x, y, width, height = desk.screen.geometry(main)
    top = y + height - 950  # under the menu bar
    click(desk.xenv, x + 100, top + 100)  # the link
    popup = wait_until(lambda: [w for w in desk.screen.toplevels()
                                if desk.screen.name(w).startswith(POPUP_TITLE)], 10,
                       what="the pop-up")[0]
    time.sleep(1)
    desk.focus(main)  # in front of the pop-up
    touch(desk, app, MAIN_TITLE)
    time.sleep(1)  # stuck by now
    loads = server.paths().count("/")
    desk.focus(main)
    desk.key("ctrl+r")
    wait_until(lambda: server.paths().count("/") > loads, 10, what="the main window's reload")
    before = desk.screen.name(popup)
    time.sleep(1)
    assert desk.screen.name(popup) != before and before.startswith(POPUP_TITLE)


# Jupyter Notebook's tree at the main window's width of 1600: the first item's check box, and
# "View", which appears once an item is selected and opens it with window.open.
TREE_TITLE = "Home Page - Select or create a notebook"
FIRST_ITEM_BOX = (257, 203)
VIEW_BUTTON = (488, 134)
NOTEBOOK_TITLE = "rascunho - Jupyter Notebook"
MARK = "marca-zev"


def test_a_notebooks_question_holds_the_main_windows_reload_and_keeps_its_edits(desk, jupyter):
    notebook = jupyter.folder / "rascunho.ipynb"
    notebook.write_text(json.dumps({
        "cells": [{"cell_type": "code", "execution_count": None, "metadata": {}, "outputs": [],
                   "source": ["1 + 1"]}],
        "metadata": {}, "nbformat": 4, "nbformat_minor": 5}))
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(jupyter.base)
    desk.key("Return")
    main = desk.window(app, "Jupyter Notebook")  # its login page, the token field focused
    time.sleep(3 if SANITIZED else 1)
    desk.type(jupyter.token)
    desk.key("Return")
    desk.window(app, TREE_TITLE, timeout=30)
    time.sleep(1)
    x, y = desk.screen.geometry(main)[:2]
    desk.click(x + FIRST_ITEM_BOX[0], y + FIRST_ITEM_BOX[1])
    time.sleep(1)
    desk.click(x + VIEW_BUTTON[0], y + VIEW_BUTTON[1])
    popup = desk.window(app, NOTEBOOK_TITLE, timeout=30)
    time.sleep(8 if SANITIZED else 3)  # the kernel and the cells are up

    desk.focus(popup)
    desk.key("Return")  # edit the first cell: the notebook has unsaved changes
    desk.type(f"# {MARK}")
    desk.key("Escape")
    time.sleep(1)
    desk.key("F5")
    wait_until(lambda: asking(desk.screen, popup), 10, what="the notebook's question")

    desk.focus(main)
    desk.key("ctrl+r")
    wait_until(lambda: desk.screen.active() == popup, 10, what="the notebook to come forward")
    time.sleep(3)
    assert asking(desk.screen, popup) and desk.screen.name(popup) == NOTEBOOK_TITLE

    desk.key("Return")  # "Ficar na página"
    wait_until(lambda: not asking(desk.screen, popup), 10, what="the question to go")
    wait_until(lambda: desk.screen.name(main) == TREE_TITLE, 20, what="the reloaded tree")
    desk.focus(popup)
    desk.key("ctrl+s")  # the notebook's own save: its page is alive and has the edit
    wait_until(lambda: MARK in notebook.read_text(), 20, what="the edit saved")
    assert CRASH_TITLE not in desk.titles.names(popup) and app.running()
