"""A private Xvfb of a chosen size with openbox managing its windows, for what depends on a
window manager: placement, full screen, focus."""

import contextlib
import subprocess

from Xlib import X, display

from .xserver import die_with_parent, start_xvfb, wait_until, xdotool


class Desktop:
    """An Xvfb of the given size with openbox managing its windows."""

    def __init__(self, size):
        self.xvfb, self.name = start_xvfb(screen=f"{size}x24")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"],
                                   env={"DISPLAY": self.name, "HOME": "/tmp"},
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
