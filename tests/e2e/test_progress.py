"""A load that takes more than a moment shows a thin bar along the top of the web view, a quick
one never does; Esc stops a load and the window keeps its page."""

import time

import pytest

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


def test_a_quick_load_never_shows_the_bar(page, screen, servers):
    # Answered after a tenth of a second: well under the moment the bar waits for (0.4 s).
    server = servers.http({"/": Reply(body="<title>Rápida</title><body style='background:#fff'>"),
                           "/logo": Reply(body="<title>Logo</title><body style='background:#fff'>",
                                          delay=0.1)})
    page.go(server.url("/"))
    window = wait_until(lambda: screen.windows_named("Rápida"), 10, what="the page")[0]
    page_rows = wait_until(
        lambda: [i for i, colour in enumerate(top_column(screen, window)) if colour == WHITE],
        10, what="the white page")
    conclusive = 0
    for attempt in range(10):
        page.script("location.href = arguments[0]", server.url(f"/logo?{attempt}"))
        started = time.monotonic()
        seen_bar = False
        while time.monotonic() - started < 5:
            column = top_column(screen, window)
            seen_bar = seen_bar or any(column[i] != WHITE for i in page_rows)
            if screen.name(window) == "Logo":
                break
        took = time.monotonic() - started
        # A machine too busy to load the page within the moment proves nothing either way.
        if took < 0.3:
            conclusive += 1
            assert not seen_bar, f"the bar showed during a load of {took:.2f} s"
        page.go(server.url("/"))
        wait_until(lambda: screen.name(window) == "Rápida", 10, what="the first page again")
    if not conclusive:
        pytest.skip("no load was quick enough on this machine to judge")
