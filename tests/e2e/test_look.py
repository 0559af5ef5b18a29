"""One dark look: the menu bar, its menus, the About box and the engine's script dialogs are
drawn dark like the pages, and a window shows no white before its page paints. Each surface
is kept as a screenshot with the build."""

import time

from harness.chooser import screenshots_folder
from harness.menus import MenuBar, label_columns
from harness.overlay import dark_share, window_image
from harness.servers import Reply
from harness.xserver import click, screenshot, wait_until, xdotool

PAGE = "<title>tela</title><body style='margin:0;background:#fff'>"
BAR = 24  # the menu bar's height on this machine's theme, at most


def new_window(screen, before):
    return wait_until(lambda: [w for w in screen.toplevels() if w not in before], 10,
                      what="a new window")[-1]


def mostly_dark(screen, wid, box=None, share=0.8):
    image = window_image(screen.display_name, wid)
    box = box or (0, 0, *image.size)
    return dark_share(image, box) >= share


def keep(screen, wid, name):
    screenshot(screen.display_name, wid, screenshots_folder() / f"{name}.png")


def test_the_menus_the_about_box_and_script_dialogs_are_dark(page, servers, screen, sandbox):
    env = sandbox.env()
    server = servers.http({"/": Reply(body=PAGE)})
    page.go(server.url("/"))
    (main,) = wait_until(lambda: screen.windows_named("tela"), 10, what="the page")
    x, y, width, _ = screen.geometry(main)
    wait_until(lambda: mostly_dark(screen, main, (0, 0, width, 20)), 10, what="a dark menu bar")
    titles = label_columns(screen, main, 2, BAR - 4, min(width, 800))
    assert len(titles) == 5, titles  # light labels found on the dark bar

    before = set(screen.toplevels())
    click(env, x + sum(titles[1]) // 2, y + BAR // 2)  # "Edit"
    menu = new_window(screen, before)
    wait_until(lambda: mostly_dark(screen, menu, share=0.9), 5, what="a dark menu")
    keep(screen, menu, "menu")
    xdotool(env, "key", "Escape")
    wait_until(lambda: menu not in screen.toplevels(), 5, what="the menu to close")

    bar = MenuBar(screen, env, click)
    before = set(screen.toplevels())
    bar.choose(main, BAR, 3, 0)  # Help > About
    about = wait_until(lambda: screen.windows_named("About ZEV GC"), 10, what="the About box")[0]
    wait_until(lambda: mostly_dark(screen, about, share=0.7), 5, what="a dark About box")
    keep(screen, about, "sobre")
    screen.delete(about)
    wait_until(lambda: about not in screen.toplevels(), 5, what="the About box to close")

    page.script("setTimeout(() => alert('O servidor pede atenção'), 0)")
    _, _, w, h = screen.geometry(main)
    centre = (w // 2 - 100, h // 2 - 20, w // 2 + 100, h // 2 + 20)
    wait_until(lambda: mostly_dark(screen, main, centre, share=0.5), 10,
               what="a dark script dialog over the white page")
    time.sleep(0.3)
    keep(screen, main, "dialogo-de-script")
    xdotool(env, "windowfocus", "--sync", str(main))
    xdotool(env, "key", "Return")


def test_a_new_window_is_dark_until_its_page_paints(page, servers, screen):
    # The pop-up's page answers late: until then its window shows the view's own background,
    # and then the page, which sets no background, on white as on the web.
    server = servers.http({"/": Reply(body=PAGE),
                           "/lenta": Reply(body="<title>lenta</title>", delay=3)})
    page.go(server.url("/"))
    (main,) = wait_until(lambda: screen.windows_named("tela"), 10, what="the page")
    before = set(screen.toplevels())
    page.script("open(arguments[0])", server.url("/lenta"))
    popup = new_window(screen, before)
    time.sleep(0.5)
    _, _, w, h = screen.geometry(popup)
    assert mostly_dark(screen, popup, (0, BAR + 4, w, h), share=0.95)
    wait_until(lambda: screen.windows_named("lenta"), 10, what="the slow page")
    wait_until(lambda: not mostly_dark(screen, popup, (0, BAR + 4, w, h), share=0.05), 10,
               what="the page on white")
