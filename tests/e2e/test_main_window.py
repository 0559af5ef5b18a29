"""The main window: its first page, its title, its inner size and its minimum size."""

import pytest

from harness.app import LOCAL_ORIGIN, LOCAL_TITLE
from harness.servers import Reply
from harness.xserver import wait_until, xdotool


def main_window(screen, title=LOCAL_TITLE):
    return wait_until(lambda: screen.windows_named(title), 10,
                      what=f"a window named {title!r}")[0]


def test_opens_one_window_on_the_local_page_titled_zev_then_the_document_title(
        title_watcher, page, screen):
    assert page.location().startswith(LOCAL_ORIGIN + "/")
    assert page.driver.title == LOCAL_TITLE
    assert page.viewport() == (1600, 950)
    assert len(page.handles()) == 1

    window = main_window(screen)
    assert screen.toplevels() == [window]
    names = title_watcher.names(window)
    assert names[0] == "ZEV", f"titles the window carried: {names}"
    assert names[-1] == LOCAL_TITLE


def test_window_title_follows_every_document_title_exactly(page, screen, servers):
    server = servers.http({
        "/tela.html": Reply(body="<title>Tela do servidor</title><script>"
                                 "setTimeout(() => document.title = 'Depois — 2/2', 300)"
                                 "</script>"),
    })
    window = main_window(screen)

    page.script("document.title = '  Ação: título novo…  '")
    # The page's own title is trimmed by the engine; the window shows it unchanged.
    wait_until(lambda: screen.name(window) == "Ação: título novo…", 5,
               what="the window title to follow the page")

    page.go(server.url("/tela.html"))
    wait_until(lambda: screen.name(window) in ("Tela do servidor", "Depois — 2/2"), 5,
               what="the server page's title")
    wait_until(lambda: screen.name(window) == "Depois — 2/2", 5,
               what="the later title change")
    assert page.driver.title == "Depois — 2/2"
    assert page.viewport() == (1600, 950)


def resize_by_webdriver(page, screen, window, width, height):
    page.driver.set_window_rect(width=width, height=height)


def resize_by_x(page, screen, window, width, height):
    xdotool(page_env(screen), "windowsize", str(window), str(width), str(height))


def page_env(screen):
    return {"DISPLAY": screen.display_name, "PATH": "/usr/bin:/bin"}


@pytest.mark.parametrize("resize", [resize_by_webdriver, resize_by_x], ids=["webdriver", "x11"])
def test_inner_area_grows_freely_but_never_below_1100_by_700(page, screen, resize):
    window = main_window(screen)

    resize(page, screen, window, 1800, 1100)
    grown = wait_until(lambda: (v := page.viewport()) != (1600, 950) and v, 5,
                       what="the window to grow")
    assert grown[0] > 1600 and grown[1] > 950

    resize(page, screen, window, 640, 480)
    wait_until(lambda: page.viewport()[0] < grown[0], 5, what="the window to shrink")
    assert page.viewport() == (1100, 700)
