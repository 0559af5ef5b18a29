"""Windows come back where the operator left them: the main window across restarts and a
pop-up reopened in the same run, under a window manager (openbox) on a private Xvfb, in normal
runs (automation keeps positions that a normal run loses). A smaller screen at the next start
stands for a monitor unplugged in between."""

import contextlib
import subprocess
import time

import pytest

from harness.app import LOCAL_TITLE, Sandbox, wait_exit
from harness.servers import Reply, json_reply
from harness.openbox_desktop import desktop
from harness.xserver import XScreen, wait_until, xdotool

POPUP_TITLE = "Relatório diário"
SERVER_TITLE = "Servidor com relatório"
OPENS_POPUP = f"""<title>{SERVER_TITLE}</title>
<script>addEventListener('keydown', (e) => {{ if (e.key === 'r') open('/relatorio'); }});</script>"""


@pytest.fixture
def box(tmp_path):
    b = Sandbox(tmp_path, None).create()
    yield b
    b.remove()


def run(launch, box, desk):
    """Starts the app in a normal run on that desktop."""
    box.display = desk.name
    return launch(box.env())


def settle(desk, wid, expected, timeout=10):
    return wait_until(lambda: desk.frame(wid) == expected and desk.frame(wid), timeout,
                      what=f"the window at {expected} (now {desk.frame(wid)})")


def stop(desk, app):
    app.signal(15)
    assert wait_exit(app, 15) == 0, app.stderr()


def test_the_main_window_comes_back_where_it_was_left(launch, box):
    with desktop("1920x1200") as desk:
        app = run(launch, box, desk)
        wid = desk.window(LOCAL_TITLE)
        desk.place(wid, 300, 150, 1200, 760)
        left = settle(desk, wid, (300, 150, 1200, 760))
        stop(desk, app)
        assert "principal" in (box.data_home / "com.orvanto.gc" / "windows").read_text()

        app = run(launch, box, desk)
        wid = desk.window(LOCAL_TITLE)
        settle(desk, wid, left)
        # Left in the bottom right corner, on a part of the screen that the next one lacks.
        desk.place(wid, 1500, 900, 1200, 760)
        settle(desk, wid, (1500, 900, 1200, 760))
        stop(desk, app)

    # The screen is smaller now: the saved place is off it and the window takes the default
    # place, at a size that fits.
    with desktop("1280x800") as desk:
        app = run(launch, box, desk)
        wid = desk.window(LOCAL_TITLE)
        time.sleep(1)
        x, y, width, height = desk.frame(wid)
        assert (x, y) != (1500, 900) and 0 <= x <= 80 and 0 <= y <= 40, desk.frame(wid)
        assert width <= 1280 and height <= 800, desk.frame(wid)
        stop(desk, app)


def test_a_reopened_popup_comes_back_where_it_was_left(launch, box, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {
        "/": Reply(body=OPENS_POPUP), "/relatorio": Reply(body=f"<title>{POPUP_TITLE}</title>")})
    with desktop("1920x1200") as desk:
        app = run(launch, box, desk)
        main = desk.window(LOCAL_TITLE)
        xdotool(desk.env, "windowfocus", "--sync", str(main))
        xdotool(desk.env, "type", "--delay", "40", server.base)
        xdotool(desk.env, "key", "Return")
        wait_until(lambda: desk.name_of(main) == SERVER_TITLE, 20, what="the server's page")

        def open_popup():
            xdotool(desk.env, "windowactivate", "--sync", str(main))
            xdotool(desk.env, "key", "r")
            return desk.window(POPUP_TITLE)

        popup = open_popup()
        desk.place(popup, 700, 420, 900, 640)
        left = settle(desk, popup, (700, 420, 900, 640))
        closed = lambda: not subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{POPUP_TITLE}$"], env=desk.env,
            capture_output=True).stdout
        screen = XScreen(desk.name)
        try:
            for _ in range(3):  # as the window manager's close button does, again if missed
                screen.delete(popup)
                with contextlib.suppress(AssertionError):
                    wait_until(closed, 5, what="the pop-up to close")
                    break
            assert closed()
        finally:
            screen.close()

        popup = open_popup()
        settle(desk, popup, left)
        stop(desk, app)


def test_the_place_file_keeps_a_bounded_number_of_labels(launch, box):
    # What a page that opened windows of many labels would have left, after the main window's
    # place: the least recently used labels go, the main window's place stays.
    places = box.data_home / "com.orvanto.gc" / "windows"
    places.parent.mkdir(parents=True)
    places.write_text("principal 1200 760 300 150 -\n"
                      + "".join(f"jpagina{i} 640 480 - - -\n" for i in range(200)))
    with desktop("1920x1200") as desk:
        app = run(launch, box, desk)
        wid = desk.window(LOCAL_TITLE)
        settle(desk, wid, (300, 150, 1200, 760))
        stop(desk, app)
    lines = places.read_text().splitlines()
    assert len(lines) <= 64
    assert lines[-1].startswith("principal ") and "jpagina199 640 480 - - -" in lines
    assert "jpagina0 640 480 - - -" not in lines


def test_a_popup_that_asks_for_no_position_is_placed_by_the_window_manager(launch, box, servers):
    # The main window takes the top left corner; the window manager puts a pop-up elsewhere.
    server = servers.zev(json_reply({"papel": "gc"}), {
        "/": Reply(body=OPENS_POPUP), "/relatorio": Reply(body=f"<title>{POPUP_TITLE}</title>")})
    with desktop("1920x1200") as desk:
        app = run(launch, box, desk)
        main = desk.window(LOCAL_TITLE)
        desk.place(main, 0, 0, 1200, 760)
        settle(desk, main, (0, 0, 1200, 760))
        xdotool(desk.env, "windowfocus", "--sync", str(main))
        xdotool(desk.env, "type", "--delay", "40", server.base)
        xdotool(desk.env, "key", "Return")
        wait_until(lambda: desk.name_of(main) == SERVER_TITLE, 20, what="the server's page")
        xdotool(desk.env, "windowactivate", "--sync", str(main))
        xdotool(desk.env, "key", "r")
        popup = desk.window(POPUP_TITLE)
        time.sleep(2)  # what the app would do to its place has been done
        assert desk.frame(popup)[:2] != (0, 0), desk.frame(popup)
        stop(desk, app)


OPENS_PLACED_POPUP = f"""<title>{SERVER_TITLE}</title>
<script>let vez = 0;
addEventListener('keydown', (e) => {{
  if (e.key === 'r') open('/relatorio', 'r', vez++ ? 'left=500,top=400' : 'left=300,top=200');
}});</script>"""


def test_a_window_the_operator_never_touched_keeps_no_place(launch, box, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {
        "/": Reply(body=OPENS_PLACED_POPUP),
        "/relatorio": Reply(body=f"<title>{POPUP_TITLE}</title>")})
    places = box.data_home / "com.orvanto.gc" / "windows"
    with desktop("1920x1200") as desk:
        app = run(launch, box, desk)
        main = desk.window(LOCAL_TITLE)
        xdotool(desk.env, "windowfocus", "--sync", str(main))
        xdotool(desk.env, "type", "--delay", "40", server.base)
        xdotool(desk.env, "key", "Return")
        wait_until(lambda: desk.name_of(main) == SERVER_TITLE, 20, what="the server's page")
        screen = XScreen(desk.name)
        try:
            for expected in [(300, 200), (500, 400)]:
                xdotool(desk.env, "windowactivate", "--sync", str(main))
                xdotool(desk.env, "key", "r")
                popup = desk.window(POPUP_TITLE)
                # Where this request asks, not where the untouched one before it was.
                wait_until(lambda: desk.frame(popup)[:2] == expected, 10,
                           what=f"the pop-up at {expected} (now {desk.frame(popup)})")
                screen.delete(popup)
                wait_until(lambda: not desk_has(desk, POPUP_TITLE), 10, what="the pop-up to close")
        finally:
            screen.close()
        stop(desk, app)
    assert not places.exists() or places.read_text() == "", places.read_text()


def desk_has(desk, title):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                          env=desk.env, capture_output=True).stdout
