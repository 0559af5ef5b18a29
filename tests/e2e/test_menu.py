"""The application menu in the real app: what every window's menu bar shows, the two
"Servidor" items acting on the main window only, by shortcut (real X key events while the page
has the focus) and by pointer, and the standard items."""

import time

import pytest
from selenium.common.exceptions import WebDriverException

from harness.app import APP_ID, LOCAL_PAGE, LOCAL_TITLE, Process
from harness.chooser import Chooser, names, record
from harness.menus import MenuBar, pixels, read_menubar
from harness.servers import PAPEL_PATH, Reply, json_reply
from harness.xserver import click, wait_until, xdotool

ESCOLHER = LOCAL_PAGE + "?escolher=1"

# (label with its mnemonic, action, target, shortcut as GTK shows it) per section.
EXPECTED = [
    ("File", [[("Close", "win.close", None, "Alt+F4"), ("_Exit", "app.quit", None, None)]]),
    ("Edit", [[("Undo", "win.undo", None, "Ctrl+Z"), ("Redo", "win.redo", None, "Ctrl+Y")],
              [("Cu_t", "win.cut", None, "Ctrl+X"), ("_Copy", "win.copy", None, "Ctrl+C"),
               ("_Paste", "win.paste", None, "Ctrl+V"),
               ("Select _All", "win.select-all", None, "Ctrl+A")]]),
    ("Window", [[("_Minimize", "win.minimize", None, "Ctrl+M"),
                 ("Ma_ximize", "win.maximize", None, None),
                 ("Close", "win.close", None, "Alt+F4")]]),
    ("Help", [[("_About", "win.about", None, None)]]),
    ("Servidor", [[("Trocar de servidor…", "app.item", "trocar-servidor", "Shift+Ctrl+L"),
                   ("Recarregar a tela", "app.item", "recarregar", "Ctrl+R")]]),
]

# Submenu indexes in the bar, and rows inside them (separators draw no text).
FILE, EDIT, WINDOW, HELP, SERVIDOR = range(5)
TROCAR, RECARREGAR = 0, 1
PASTE_ROW = 4
ABOUT_ROW = 0
EXIT_ROW = 1
CLOSE_ROW = 2  # in "Window"

PAGE = """<title>{title}</title>
<input id="a" value=""> <input id="b" value="dois">
<script>
  window.teclas = [];
  addEventListener("keydown", (e) => {
    teclas.push([e.ctrlKey, e.shiftKey, e.key]);
    if (window.prender && e.ctrlKey && e.key === "r") e.preventDefault();
  });
  document.title = location.pathname + location.search;
</script>"""


def flatten(model):
    return [(sub["label"], [[(i.get("label"), i.get("action"), i.get("target"), i.get("shown"))
                             for i in section["section"]] for section in sub["submenu"]])
            for sub in model]


def test_the_menu_bar_reads_file_edit_window_help_servidor(zev_gc, sandbox, session_bus,
                                                           screen, tmp_path):
    env = sandbox.env(bus=session_bus)
    app = Process([str(zev_gc)], env, tmp_path, "app")
    try:
        wait_until(lambda: screen.windows_named(LOCAL_TITLE), 20, what="the main window")
        assert flatten(read_menubar(env, APP_ID)) == EXPECTED
    finally:
        app.stop()


@pytest.fixture
def site(servers):
    return servers.http({p: Reply(body=PAGE.replace("{title}", p)) for p in ("/tela", "/popup")})


def window_named(screen, title):
    return wait_until(lambda: screen.windows_named(title), 10, what=f"a window named {title!r}")[0]


def bar_height(page, screen, wid):
    return screen.geometry(wid)[3] - page.viewport()[1]


def keys(screen, env, wid, *sequence):
    screen.raise_(wid)
    xdotool(env, "windowfocus", "--sync", str(wid))
    for key in sequence:
        xdotool(env, "key", key)


def mark(page, handle=None):
    """Leaves a mark in the page that a reload or a navigation removes."""
    action = lambda: page.script("window.marca = 1")
    return page.in_window(handle, action) if handle else action()


def marked(page, handle=None):
    action = lambda: page.script("return window.marca === 1")
    return page.in_window(handle, action) if handle else action()


@pytest.fixture
def two_windows(page, site, screen):
    """The main window on a server page and a pop-up of it, the pop-up in front."""
    page.go(site.url("/tela?q=1"))
    main = window_named(screen, "/tela?q=1")
    page.script("window.open('/popup?p=1')")
    (popup,) = page.wait_handles(2)[1:]
    popup_window = window_named(screen, "/popup?p=1")
    mark(page)
    mark(page, popup)
    return main, popup, popup_window


def reloaded(page):
    def fresh():
        try:
            return not marked(page) and page.location()
        except WebDriverException:  # asked while the old document unloads
            return False
    return wait_until(fresh, 10, what="the main window to reload")


def shortcuts_seen(page, handle=None):
    """The keys with Ctrl that reached the page, without the modifier keys themselves."""
    action = lambda: [k for k in page.script("return teclas")
                      if k[0] and k[2] not in ("Control", "Shift")]
    return page.in_window(handle, action) if handle else action()


def test_shortcuts_from_the_main_window(page, site, screen, sandbox):
    page.go(site.url("/tela?q=1"))
    main = window_named(screen, "/tela?q=1")
    env = sandbox.env()
    mark(page)
    keys(screen, env, main, "ctrl+r")
    assert reloaded(page) == site.url("/tela?q=1")
    assert page.script("return teclas") == []  # a fresh page

    keys(screen, env, main, "ctrl+shift+l")
    page.wait_location(ESCOLHER)
    assert page.location() == ESCOLHER
    mark(page)
    keys(screen, env, main, "ctrl+r")
    assert reloaded(page) == ESCOLHER


def test_trocar_de_servidor_stays_on_the_list_with_a_last_used_server(page, servers, screen,
                                                                        sandbox):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body="<title>Servidor A</title>")})
    chooser = Chooser(page)
    chooser.seed([record(server.base, apelido="Servidor A")], last=server.base)
    chooser.start()  # reopens the last server
    chooser.wait_server_page(server)
    keys(screen, sandbox.env(), window_named(screen, "Servidor A"), "ctrl+shift+l")
    page.wait_location(ESCOLHER)
    chooser.wait_ready()
    time.sleep(1)
    state = chooser.state()
    assert state["screen"] == "escolha" and names(state) == ["Servidor A"]
    assert server.paths() == [PAPEL_PATH, "/"]


def test_shortcuts_from_a_pop_up_change_the_main_window_only(page, two_windows, site, screen,
                                                             sandbox):
    main, popup, popup_window = two_windows
    env = sandbox.env()
    keys(screen, env, popup_window, "ctrl+r")
    assert reloaded(page) == site.url("/tela?q=1")
    keys(screen, env, popup_window, "ctrl+shift+l")
    page.wait_location(ESCOLHER)

    assert marked(page, popup)
    assert page.in_window(popup, page.location) == site.url("/popup?p=1")
    assert screen.toplevels()[-1] == popup_window and screen.focused() == popup_window
    # The page had the keys first.
    assert shortcuts_seen(page, popup) == [[True, False, "r"], [True, True, "L"]]


def test_servidor_items_by_pointer_act_as_their_shortcuts(page, two_windows, site, screen,
                                                          sandbox):
    main, popup, popup_window = two_windows
    bar = MenuBar(screen, sandbox.env(), click)
    height = page.in_window(popup, lambda: bar_height(page, screen, popup_window))
    assert height > 10

    bar.choose(popup_window, height, SERVIDOR, RECARREGAR)
    assert reloaded(page) == site.url("/tela?q=1")
    bar.choose(popup_window, height, SERVIDOR, TROCAR)
    page.wait_location(ESCOLHER)
    assert marked(page, popup)
    assert screen.toplevels()[-1] == popup_window

    # Both windows show the same menu bar.
    main_window = window_named(screen, LOCAL_TITLE)
    strip = lambda w: pixels(screen, w, 0, 0, 600, height)
    assert strip(main_window) == strip(popup_window)


def test_without_the_main_window_the_servidor_items_do_nothing(app_with_status, site, screen,
                                                               sandbox):
    status, page = app_with_status
    page.go(site.url("/tela"))
    main = window_named(screen, "/tela")
    page.script("window.open('/popup')")
    (popup,) = page.wait_handles(2)[1:]
    popup_window = window_named(screen, "/popup")
    screen.delete(main)
    wait_until(lambda: screen.toplevels() == [popup_window], 10, what="the main window to close")
    page.switch(popup)
    mark(page)
    keys(screen, sandbox.env(), popup_window, "ctrl+r", "ctrl+shift+l")
    bar = MenuBar(screen, sandbox.env(), click)
    height = bar_height(page, screen, popup_window)
    bar.choose(popup_window, height, SERVIDOR, TROCAR)
    bar.choose(popup_window, height, SERVIDOR, RECARREGAR)
    assert status.wait(1) is None
    assert marked(page) and page.location() == site.url("/popup")
    assert screen.toplevels() == [popup_window]

    bar.choose(popup_window, height, FILE, EXIT_ROW)
    assert status.wait(15) == 0


def field(page, element_id):
    return page.script("const f = document.getElementById(arguments[0]);"
                       "return [f.value, f.selectionStart, f.selectionEnd]", element_id)


def copied_into_the_clipboard(page, site, screen, env):
    """A server page in the main window with "dois" copied from field b (by Ctrl+C, which the
    engine handles) and field a focused; returns the main window."""
    page.go(site.url("/tela"))
    main = window_named(screen, "/tela")
    page.script("document.getElementById('b').select()")
    keys(screen, env, main, "ctrl+c")
    page.script("document.getElementById('a').focus()")
    return main


def settles_at(page, expected):
    """Field a reaches the expected [value, selection start, selection end] and stays there
    (a key acting twice would go further)."""
    wait_until(lambda: field(page, "a") == expected, 15, what=f"field a to be {expected}")
    page.driver.execute_async_script("setTimeout(arguments[0], 300)")
    assert field(page, "a") == expected


def test_editing_shortcuts_act_once_with_the_page_first(page, site, screen, sandbox):
    env = sandbox.env()
    main = copied_into_the_clipboard(page, site, screen, env)
    # Typing, then pasting: two steps that undo one by one.
    keys(screen, env, main, "u", "m", "ctrl+v")
    settles_at(page, ["umdois", 6, 6])
    keys(screen, env, main, "ctrl+z")
    settles_at(page, ["um", 2, 2])
    keys(screen, env, main, "ctrl+y")
    settles_at(page, ["umdois", 6, 6])
    keys(screen, env, main, "ctrl+a")
    settles_at(page, ["umdois", 0, 6])
    assert shortcuts_seen(page) == [
        [True, False, "c"], [True, False, "v"], [True, False, "z"], [True, False, "y"],
        [True, False, "a"]]


def test_paste_and_about_by_pointer(page, site, screen, sandbox):
    env = sandbox.env()
    main = copied_into_the_clipboard(page, site, screen, env)
    bar = MenuBar(screen, env, click)
    height = bar_height(page, screen, main)
    bar.choose(main, height, EDIT, PASTE_ROW)
    wait_until(lambda: field(page, "a")[0] == "dois", 15, what="the paste")

    bar.choose(main, height, HELP, ABOUT_ROW)
    window_named(screen, "About ZEV GC")


def test_a_shortcut_the_page_takes_stays_the_pages(page, site, screen, sandbox):
    page.go(site.url("/tela"))
    main = window_named(screen, "/tela")
    page.script("window.prender = true")
    mark(page)
    keys(screen, sandbox.env(), main, "ctrl+r")
    wait_until(lambda: shortcuts_seen(page), 10, what="the key to reach the page")
    page.driver.execute_async_script("setTimeout(arguments[0], 500)")
    assert marked(page)
    assert shortcuts_seen(page) == [[True, False, "r"]]


def test_close_from_a_pop_ups_menu_closes_that_window_only(page, two_windows, screen, sandbox):
    main, popup, popup_window = two_windows
    bar = MenuBar(screen, sandbox.env(), click)
    height = page.in_window(popup, lambda: bar_height(page, screen, popup_window))
    bar.choose(popup_window, height, WINDOW, CLOSE_ROW)
    page.wait_handles(1)
    assert screen.toplevels() == [main]
    assert marked(page)
