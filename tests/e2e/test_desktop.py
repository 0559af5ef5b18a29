"""The operator's everyday moments at a real desktop: the app started plainly (no
automation) under openbox, typed into with real keys and clicked with the real pointer, and
watched from outside (window titles, the requests a loopback server receives)."""

import time

import pytest

from harness.app import LOCAL_TITLE, SANITIZED, SessionBus, wait_exit
from harness.menus import MenuBar, label_rows
from harness.servers import PAPEL_PATH, Reply, json_reply
from harness.xserver import click, wait_until

SERVER_TITLE = "Servidor ZEV"


@pytest.fixture
def gc_server(servers):
    return servers.zev(json_reply({"papel": "gc"}))


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
def test_an_address_typed_at_start_opens_the_server(desk, gc_server):
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{gc_server.port}")
    desk.key("Return")
    desk.window(app, SERVER_TITLE)
    assert PAPEL_PATH in gc_server.paths()


# The main window's inner area at start; the rest of its height is the menu bar.
INNER_HEIGHT = 950
# Submenus in the bar, and text lines inside them (separators draw none).
EDIT, SERVIDOR = 1, 4
EDIT_ROWS = {"undo": 0, "select-all": 5}
TROCAR = 0


def menu_bar(desk, wid):
    return MenuBar(desk.screen, desk.xenv, click), desk.screen.geometry(wid)[3] - INNER_HEIGHT


def opens_on_enter(desk, server, address=None):
    """Types the server's address and Enter: the page has the keys when the server is asked
    for its role."""
    desk.type(address or f"127.0.0.1:{server.port}")
    desk.key("Return")
    wait_until(lambda: PAPEL_PATH in server.paths(), 10, what="the typed address to be probed")


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
def test_keys_typed_with_the_pointer_resting_on_a_menu_title_reach_the_page(desk, gc_server):
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    bar, height = menu_bar(desk, main)
    for title in bar.titles(main, height)[1:3]:  # Edit, then Window: two hovers in a row
        desk.move_pointer(*title)
        time.sleep(0.3)
    opens_on_enter(desk, gc_server)


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
@pytest.mark.parametrize("submenu, row", [(EDIT, EDIT_ROWS["select-all"]), (SERVIDOR, TROCAR)],
                         ids=["edit-select-all", "servidor-trocar"])
def test_after_a_menu_item_chosen_with_the_mouse_keys_reach_the_page(desk, gc_server, submenu,
                                                                     row):
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    bar, height = menu_bar(desk, main)
    bar.choose(main, height, submenu, row)
    if submenu == SERVIDOR:
        wait_until(lambda: len(desk.titles.names(main)) >= 2, 10, what="the chooser to reload")
    desk.move_pointer(*bar.titles(main, height)[submenu])  # still resting on the bar
    time.sleep(0.3)
    opens_on_enter(desk, gc_server)


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
def test_f10_gives_the_keyboard_to_the_menu_and_escape_gives_it_back(desk, gc_server):
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    before = set(desk.screen.toplevels())
    desk.key("F10")
    menu = wait_until(lambda: set(desk.screen.toplevels()) - before, 5, what="a menu to open")
    desk.key("Right")  # the next menu: the bar has the keyboard
    wait_until(lambda: (set(desk.screen.toplevels()) - before) - menu, 5,
               what="the next menu to open")
    desk.key("Escape")
    wait_until(lambda: not set(desk.screen.toplevels()) - before, 5, what="the menu to close")
    time.sleep(1 if SANITIZED else 0.3)  # the operator's hand goes back to the keys
    opens_on_enter(desk, gc_server)


def opened(desk, app, server):
    """The app's main window once it shows the server's page."""
    wid = desk.window(app, SERVER_TITLE)
    wait_until(lambda: "/" in server.paths(), 10, what="the server's page")
    return wid


def context_menu_back(desk, wid):
    """Back from the page's context menu: a right click in the page, then its first item."""
    x, y, width, height = desk.screen.geometry(wid)
    before = set(desk.screen.toplevels())
    desk.click(x + width // 2, y + height // 2, button=3)
    menu = wait_until(lambda: list(set(desk.screen.toplevels()) - before), 5,
                      what="the context menu")[0]
    rows = wait_until(lambda: label_rows(desk.screen, menu), 5, what="the menu's items")
    mx, my, mw, _ = desk.screen.geometry(menu)
    desk.click(mx + mw // 2, my + sum(rows[0]) // 2)


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
@pytest.mark.parametrize("how", ["alt+Left", "context-menu"])
def test_back_to_the_chooser_gives_a_working_chooser(desk, servers, how):
    first, second = (servers.zev(json_reply({"papel": "gc"})) for _ in range(2))
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    opens_on_enter(desk, first)
    opened(desk, app, first)

    desk.focus(main)
    if how == "alt+Left":
        desk.key("alt+Left")
    else:
        context_menu_back(desk, main)
    desk.window(app, LOCAL_TITLE)
    # A page shown again from the engine's cache has its title at once, before it is ready.
    time.sleep(2 if SANITIZED else 0.5)
    desk.focus(main)
    opens_on_enter(desk, second)
    opened(desk, app, second)


# A server page that shows in its title its field's value and the Ctrl keys it saw.
KEYS_PAGE = """<title>v=|k=</title>
<input id="a" autofocus>
<script>
  const a = document.getElementById("a"), seen = [];
  const show = () => { document.title = `v=${a.value}|k=${seen.join(",")}`; };
  addEventListener("keydown", (e) => {
    if (e.ctrlKey && e.key.length === 1) seen.push(e.key);
    show();
  });
  a.addEventListener("input", show);
</script>"""
EDIT_ROW = {"undo": 0, "redo": 1, "cut": 2, "copy": 3, "paste": 4, "select-all": 5}


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
def test_edit_items_send_their_keys_to_whatever_has_the_focus(desk, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=KEYS_PAGE)})
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    opens_on_enter(desk, server)
    desk.window(app, "v=|k=")
    bar, height = menu_bar(desk, main)

    def edit(item, title):
        bar.choose(main, height, EDIT, EDIT_ROW[item])
        wait_until(lambda: desk.screen.name(main) == title, 5, what=f"the title {title!r}")

    desk.key("ctrl+f")  # the find bar takes the keyboard
    wait_until(lambda: desk.screen.name(main) == "v=|k=f", 5, what="the page to see Ctrl+F")
    desk.type("zev")
    edit("select-all", "v=|k=f")  # in the find bar's entry: the page sees nothing
    edit("cut", "v=|k=f")
    desk.key("Escape")  # the page's field has the keyboard again
    edit("paste", "v=zev|k=f,v")  # what the entry lost, pasted once
    edit("undo", "v=|k=f,v,z")  # the page sees Ctrl+Z, and the engine undoes once


POPUP_OPENER = Reply(body="<title>Servidor ZEV</title>"
                          "<script>window.open('/janela')</script>")
POPUP_PAGE = Reply(body="<title>Janela do servidor</title>")


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
def test_a_second_start_without_a_main_window_opens_one(desk, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": POPUP_OPENER, "/janela": POPUP_PAGE})
    bus = SessionBus(desk.sandbox.runtime)
    try:
        env = desk.env(bus=bus.address)
        app = desk.start(env)
        main = desk.window(app, LOCAL_TITLE)
        desk.focus(main)
        opens_on_enter(desk, server)
        popup = desk.window(app, "Janela do servidor")
        desk.screen.delete(main)
        wait_until(lambda: main not in desk.screen.toplevels(), 10,
                   what="the main window to close")
        probes = server.paths().count(PAPEL_PATH)

        second = desk.start(env, "second")
        assert wait_exit(second, 15) == 0, second.stderr()
        # The new main window reopens the last server, as at start.
        reopened = desk.window(app, SERVER_TITLE)
        assert reopened != main and app.running()
        wait_until(lambda: server.paths().count(PAPEL_PATH) > probes, 10,
                   what="the last server to be probed again")
        # The reopened page asks for its pop-up again: the same window loads it anew (and is
        # untitled while it does), and no second one opens.
        wait_until(lambda: desk.screen.windows_named("Janela do servidor") == [popup], 10,
                   what="the pop-up to be shown again in its own window alone")
    finally:
        bus.close()


def fits(desk, wid):
    """Whether the window, with its frame, lies inside the work area."""
    x, y, width, height = desk.screen.geometry(wid)
    left, right, top, bottom = desk.screen.frame(wid)
    ax, ay, aw, ah = desk.screen.work_area()
    return (x - left >= ax and y - top >= ay and x + width + right <= ax + aw
            and y + height + bottom <= ay + ah)


@pytest.mark.parametrize("desk", ["openbox", "openbox-1366x768", "openbox-1024x600"],
                         indirect=True)
def test_windows_never_open_larger_than_the_work_area(desk, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": POPUP_OPENER, "/janela": POPUP_PAGE})
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    opens_on_enter(desk, server)
    popup = desk.window(app, "Janela do servidor")
    for wid in (main, popup):
        wait_until(lambda: fits(desk, wid), 10,
                   what=f"window {desk.screen.name(wid)!r} to fit the work area")
    _, _, aw, ah = desk.screen.work_area()
    if (aw, ah) == desk.display.size == (1920, 1200):  # room enough: the sizes asked for
        bar = desk.screen.geometry(main)[3] - INNER_HEIGHT
        assert desk.screen.geometry(main)[2:] == (1600, INNER_HEIGHT + bar)
        assert desk.screen.geometry(popup)[2:] == (1600, INNER_HEIGHT + bar)
        assert desk.screen.min_size(main) == (1100, 700 + bar)
    else:
        left, right, top, bottom = desk.screen.frame(main)
        width, height = desk.screen.min_size(main)
        assert width + left + right <= aw and height + top + bottom <= ah


def opener_page(features):
    return Reply(body="<title>Servidor ZEV</title>"
                      f"<script>window.open('/janela', 'janela', '{features}')</script>")


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
@pytest.mark.parametrize("features, where", [
    ("left=300,top=200,width=400,height=300", (300, 200)),
    ("left=0,top=0,width=400,height=300", (0, 0)),
    ("left=300,top=200", (300, 200)),
], ids=["with-size", "corner", "position-only"])
def test_a_pop_up_opens_where_the_page_asked(desk, servers, features, where):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": opener_page(features), "/janela": POPUP_PAGE})
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    opens_on_enter(desk, server)
    popup = desk.window(app, "Janela do servidor")

    def frame_origin():
        x, y, _, _ = desk.screen.geometry(popup)
        left, _, top, _ = desk.screen.frame(popup)
        return x - left, y - top

    wait_until(lambda: frame_origin() == where, 5, what=f"the pop-up at {where}")
    time.sleep(0.5)  # and it stays there
    assert frame_origin() == where
    assert desk.screen.geometry(popup)[2] == 1600  # the page's size is not taken
