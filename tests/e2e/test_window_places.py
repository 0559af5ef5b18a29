"""Windows come back where the operator left them: the main window across restarts and a
pop-up reopened in the same run, under a window manager (openbox) on a private Xvfb, in normal
runs (automation keeps positions that a normal run loses). A smaller screen at the next start
stands for a monitor unplugged in between."""

import contextlib
import subprocess
import time

import pytest
from Xlib import X, display

from harness.app import LOCAL_TITLE, Sandbox, wait_exit
from harness.servers import Reply, json_reply
from harness.xserver import XScreen, die_with_parent, start_xvfb, wait_until, xdotool

POPUP_TITLE = "Relatório diário"
SERVER_TITLE = "Servidor com relatório"
OPENS_POPUP = f"""<title>{SERVER_TITLE}</title>
<script>addEventListener('keydown', (e) => {{ if (e.key === 'r') open('/relatorio'); }});</script>"""


class Desktop:
    """An Xvfb of the given size with openbox managing its windows."""

    def __init__(self, size):
        self.xvfb, self.name = start_xvfb(screen=f"{size}x24")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env={"DISPLAY": self.name, "HOME": "/tmp"},
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   preexec_fn=die_with_parent)
        self.d = display.Display(self.name)
        check = self.d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_until(lambda: self.d.screen().root.get_full_property(check, X.AnyPropertyType), 10,
                   what="openbox")
        self.env = {"DISPLAY": self.name}

    def close(self):
        self.d.close()
        for proc in (self.wm, self.xvfb):
            proc.terminate()
            proc.wait(10)

    def window(self, title, timeout=20):
        def found():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                 env=self.env, capture_output=True, text=True).stdout.split()
            return out and int(out[0])
        return wait_until(found, timeout, what=f"a window named '{title}'")

    def name_of(self, wid):
        return subprocess.run(["xdotool", "getwindowname", str(wid)], env=self.env,
                              capture_output=True, text=True).stdout.strip()

    def frame(self, wid):
        """(x, y, width, height) of the window's frame on the screen, and the client's size."""
        w = self.d.create_resource_object("window", wid)
        top = w
        while True:
            parent = top.query_tree().parent
            if parent.id == self.d.screen().root.id:
                break
            top = parent
        g = top.get_geometry()
        inner = w.get_geometry()
        return g.x, g.y, inner.width, inner.height

    def place(self, wid, x, y, width, height):
        xdotool(self.env, "windowsize", "--sync", str(wid), str(width), str(height))
        xdotool(self.env, "windowmove", "--sync", str(wid), str(x), str(y))


@contextlib.contextmanager
def desktop(size):
    d = Desktop(size)
    try:
        yield d
    finally:
        d.close()


@pytest.fixture
def box(tmp_path):
    b = Sandbox(tmp_path, None).create()
    yield b
    b.remove()


def run(launch, box, desk):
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
        stop(desk, app)

    # The screen is smaller now: the saved place is off it and the window takes the default
    # place, at a size that fits.
    (box.data_home / "com.orvanto.gc" / "windows").write_text("principal 1200 760 1500 900 -\n")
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
        screen = XScreen(desk.name)
        screen.delete(popup)  # as the window manager's close button does
        screen.close()
        wait_until(lambda: not subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{POPUP_TITLE}$"], env=desk.env,
            capture_output=True).stdout, 10, what="the pop-up to close")

        popup = open_popup()
        settle(desk, popup, left)
        stop(desk, app)
