"""A load that takes more than a moment shows a thin bar along the top of the web view; Esc
stops it and the window keeps its page."""

import time

from harness.menus import pixels
from harness.servers import Reply
from harness.xserver import wait_until, xdotool

SLOW_SECONDS = 6


WHITE = (255, 255, 255)


def top_column(screen, window):
    """A narrow column across the menu bar and the top of the view, one colour per row."""
    return [row[0] for row in pixels(screen, window, 10, 0, 1, 80)]


def test_a_slow_load_shows_the_bar_and_esc_stops_it(page, screen, servers):
    server = servers.http({"/": Reply(body="<title>Rápida</title><body style='background:#fff'>"),
                           "/lenta": Reply(body="<title>Lenta</title>", delay=SLOW_SECONDS)})
    page.go(server.url("/"))
    window = wait_until(lambda: screen.windows_named("Rápida"), 10, what="the page")[0]
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(window))
    # The rows of the white page; the menu bar above them may change with the focus.
    page_rows = wait_until(
        lambda: [i for i, colour in enumerate(top_column(screen, window)) if colour == WHITE],
        10, what="the white page")

    def bar_shown():
        column = top_column(screen, window)
        return any(column[i] != WHITE for i in page_rows)

    page.script("location.href = arguments[0]", server.url("/lenta"))
    wait_until(bar_shown, SLOW_SECONDS - 1, interval=0.1, what="the progress bar")
    xdotool(env, "key", "Escape")
    wait_until(lambda: not bar_shown(), 10, what="the bar to go")
    assert "/lenta" in server.paths()

    # The stopped load never replaces the page, even after the server would have answered.
    time.sleep(SLOW_SECONDS + 1)
    assert screen.name(window) == "Rápida"
    assert page.script("return document.title") == "Rápida"
