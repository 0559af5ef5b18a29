"""Windows' frames on an openbox desktop (harness.desktop.Display) of a chosen size: where the
manager put a window, frame included, and moving and sizing it as the operator does. A new
desktop per use, so that one sandbox can meet screens of two sizes in turn."""

import contextlib
import subprocess

from Xlib import display

from .desktop import Display
from .xserver import wait_until, xdotool


class Desktop:
    """An Xvfb of the given size ("1920x1200") with openbox managing its windows."""

    def __init__(self, size):
        self._display = Display(f"{size}x24")
        self.name = self._display.name
        self.d = display.Display(self.name)
        self.env = {"DISPLAY": self.name}

    def close(self):
        self.d.close()
        self._display.close()

    def window(self, title, timeout=20):
        """The id of the shown client window named title."""
        def found():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                 env=self.env, capture_output=True, text=True).stdout.split()
            return out and int(out[0])
        return wait_until(found, timeout, what=f"a window named '{title}'")

    def name_of(self, wid):
        return subprocess.run(["xdotool", "getwindowname", str(wid)], env=self.env,
                              capture_output=True, text=True).stdout.strip()

    def frame(self, wid):
        """(x, y) of the window's frame on the screen, and the client's (width, height)."""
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
