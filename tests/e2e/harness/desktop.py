"""A desktop as operators have one: a private Xvfb with openbox managing its windows, the app
started plainly (no automation: script dialogs, placement and focus behave as in a normal
run), driven with real X input through xdotool and watched from outside (window titles, and
the requests that loopback servers receive).

Under a window manager the app's windows are reparented into frames; XScreen reads the
managed windows from the manager's client list, so the same calls work with and without one.
"""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

from Xlib import X, display

from .app import Process, Sandbox, wait_window
from .xserver import SCREEN, TitleWatcher, XScreen, die_with_parent, start_xvfb, wait_until, \
    xdotool

SMALL_SCREEN = "1366x768x24"


def _manager_running(name):
    d = display.Display(name)
    try:
        check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        prop = d.screen().root.get_full_property(check, X.AnyPropertyType)
        return prop is not None and len(prop.value) > 0
    finally:
        d.close()


class Display:
    """One private X display, optionally with openbox on it; `name` is its DISPLAY."""

    def __init__(self, screen=SCREEN, window_manager=True):
        self.size = tuple(int(n) for n in screen.split("x")[:2])
        self._xvfb, self.name = start_xvfb(screen=screen)
        self._manager = None
        self._home = None
        if window_manager:
            self._start_openbox()

    @property
    def managed(self):
        return self._manager is not None

    def _start_openbox(self):
        # Its own HOME: openbox keeps a session file under ~/.cache and reads ~/.config.
        self._home = tempfile.mkdtemp(prefix="zev-openbox-")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self._home,
               "DISPLAY": self.name, "LANG": "C.UTF-8"}
        self._manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         preexec_fn=die_with_parent)
        wait_until(lambda: _manager_running(self.name) or self._manager.poll() is not None, 20,
                   what="openbox to manage the display")
        if self._manager.poll() is not None:
            raise RuntimeError(f"openbox ended with status {self._manager.returncode}")

    def close(self):
        for proc in (self._manager, self._xvfb):
            if proc is not None:
                proc.terminate()
                proc.wait(10)
        if self._home:
            shutil.rmtree(self._home, ignore_errors=True)


class Desk:
    """One test's seat at a display: a private sandbox on it, the app started plainly, real
    keys and pointer, and every window title seen since the desk was set up."""

    def __init__(self, screen_display, root, binary):
        self.display = screen_display
        self.sandbox = Sandbox(Path(root), screen_display.name).create()
        self.screen = XScreen(screen_display.name)
        self.titles = TitleWatcher(screen_display.name)
        self.xenv = {"DISPLAY": screen_display.name}
        self._binary = binary
        self._started = []
        self._workdir = Path(root) / "cwd"
        self._workdir.mkdir(exist_ok=True)

    def env(self, **extra):
        return self.sandbox.env(**extra)

    def start(self, env=None, name="app"):
        """Starts zev-gc without arguments, as the menu entry does; stopped at the end."""
        process = Process([str(self._binary)], env or self.env(), self.sandbox.root,
                          f"{name}-{len(self._started)}", cwd=self._workdir)
        self._started.append(process)
        return process

    def window(self, process, title, timeout=20):
        """The id of the app's window named title, once it is shown."""
        return wait_window(self.screen, process, title, timeout)

    def focus(self, wid):
        """Gives the window the keyboard focus: through the window manager, as a click on its
        frame does, or straight from the X server without one."""
        if not self.display.managed:
            xdotool(self.xenv, "windowfocus", "--sync", str(wid))
            return
        xdotool(self.xenv, "windowactivate", "--sync", str(wid))
        wait_until(lambda: self.screen.active() == wid, 5, what="the window to be active")

    def key(self, *keys):
        """Presses and releases each key in turn ("ctrl+shift+l", "alt+Left", "Return")."""
        for key in keys:
            xdotool(self.xenv, "key", "--clearmodifiers", key)

    def type(self, text, delay_ms=40):
        xdotool(self.xenv, "type", "--delay", str(delay_ms), text)

    def move_pointer(self, x, y):
        xdotool(self.xenv, "mousemove", "--sync", str(x), str(y))

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        xdotool(self.xenv, "click", str(button))

    def close(self):
        for process in self._started:
            process.stop()
        self.titles.close()
        self.screen.close()
        self.sandbox.remove()
