"""A private Xvfb server, and what the tests observe and do on it from outside the app.

Without a window manager, top-level windows are direct children of the root window, so their
geometry, names and stacking order can be read straight from the X server. Under one
(harness.desktop), the managed windows are read from its client list instead.
"""

import ctypes
import os
import select
import signal
import subprocess
import threading
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event as xevent

SCREEN = "1920x1200x24"


def die_with_parent():
    """preexec_fn for the helpers (X server, driver, bus, app): they end when the test run
    ends, even when it is killed."""
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_xvfb(timeout=20, screen=SCREEN):
    """Starts Xvfb on a free display number chosen by the server itself; returns (proc, ":N")."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=die_with_parent)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise RuntimeError("Xvfb did not report its display number")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError(f"Xvfb ended with status {proc.wait()}")
            number += chunk
    except BaseException:
        proc.kill()
        raise
    finally:
        os.close(read_end)
    return proc, ":" + number.decode().strip()


def wait_until(condition, timeout, interval=0.05, what="condition"):
    """Polls condition() until it returns a truthy value, for at most timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class XScreen:
    """Reads and acts on the windows of one X display."""

    def __init__(self, name):
        self.display_name = name
        self._d = display.Display(name)
        self._d.set_error_handler(lambda *args: None)
        self._root = self._d.screen().root
        self._atom = {n: self._d.intern_atom(n) for n in
                      ("_NET_WM_NAME", "UTF8_STRING", "WM_PROTOCOLS", "WM_DELETE_WINDOW",
                       "_NET_WM_PID", "_NET_CLIENT_LIST_STACKING", "_NET_WORKAREA",
                       "_NET_ACTIVE_WINDOW", "_NET_FRAME_EXTENTS")}

    def close(self):
        self._d.close()

    def _window(self, wid):
        return self._d.create_resource_object("window", wid)

    def _managed(self):
        """The window manager's clients, bottom of the stack first; None without a manager."""
        prop = self._root.get_full_property(self._atom["_NET_CLIENT_LIST_STACKING"],
                                            Xatom.WINDOW)
        return None if prop is None else list(prop.value)

    def toplevels(self):
        """Ids of the mapped top-level windows, bottom of the stack first (under a window
        manager: its clients, then the unmanaged ones such as open menus)."""
        managed = self._managed()
        candidates = []
        if managed is not None:
            candidates = managed
        for child in self._root.query_tree().children:
            if managed is None:
                candidates.append(child.id)
                continue
            try:
                if child.get_attributes().override_redirect:
                    candidates.append(child.id)
            except error.XError:
                continue
        result = []
        for wid in candidates:
            try:
                if self._window(wid).get_attributes().map_state == X.IsViewable:
                    result.append(wid)
            except error.XError:
                continue
        return result

    def frame(self, wid):
        """(left, right, top, bottom) of the window manager's frame around the window."""
        prop = self._window(wid).get_full_property(self._atom["_NET_FRAME_EXTENTS"],
                                                   Xatom.CARDINAL)
        return tuple(prop.value[:4]) if prop is not None else (0, 0, 0, 0)

    def min_size(self, wid):
        """The minimum size that the window asks of the window manager, or None."""
        hints = self._window(wid).get_wm_normal_hints()
        if hints is None or not hints.flags & 16:  # PMinSize
            return None
        return hints.min_width, hints.min_height

    def work_area(self):
        """(x, y, width, height) that windows may take: the window manager's work area, or
        the whole screen without one."""
        prop = self._root.get_full_property(self._atom["_NET_WORKAREA"], Xatom.CARDINAL)
        if prop is not None and len(prop.value) >= 4:
            return tuple(prop.value[:4])
        screen = self._d.screen()
        return 0, 0, screen.width_in_pixels, screen.height_in_pixels

    def name(self, wid):
        w = self._window(wid)
        try:
            prop = w.get_full_property(self._atom["_NET_WM_NAME"], self._atom["UTF8_STRING"])
            if prop is not None:
                value = prop.value
                return value.decode("utf-8") if isinstance(value, bytes) else value
            prop = w.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        except error.XError:
            return None
        if prop is None:
            return None
        value = prop.value
        return value.decode("latin-1") if isinstance(value, bytes) else value

    def pid(self, wid):
        prop = self._window(wid).get_full_property(self._atom["_NET_WM_PID"], Xatom.CARDINAL)
        return prop.value[0] if prop is not None else None

    def windows_named(self, title):
        return [w for w in self.toplevels() if self.name(w) == title]

    def geometry(self, wid):
        """(x, y, width, height) of the window on the screen."""
        w = self._window(wid)
        g = w.get_geometry()
        origin = w.translate_coords(self._root, 0, 0)
        return -origin.x, -origin.y, g.width, g.height

    def delete(self, wid):
        """Asks the window to close, as a window manager's close button does."""
        message = xevent.ClientMessage(
            window=self._window(wid), client_type=self._atom["WM_PROTOCOLS"],
            data=(32, [self._atom["WM_DELETE_WINDOW"], X.CurrentTime, 0, 0, 0]))
        self._window(wid).send_event(message, event_mask=X.NoEventMask)
        self._d.flush()

    def move(self, wid, x, y):
        self._window(wid).configure(x=x, y=y)
        self._d.sync()

    def minimize(self, wid):
        """Minimises the window as a window manager does (there is none): WM_STATE becomes
        IconicState and the window is unmapped."""
        state = self._d.intern_atom("WM_STATE")
        self._window(wid).change_property(state, state, 32, [3, X.NONE])  # IconicState
        self._window(wid).unmap()
        self._d.sync()

    def mapped(self, wid):
        try:
            return self._window(wid).get_attributes().map_state == X.IsViewable
        except error.XError:
            return False

    def raise_(self, wid):
        self._window(wid).configure(stack_mode=X.Above)
        self._d.sync()

    def lower(self, wid):
        self._window(wid).configure(stack_mode=X.Below)
        self._d.sync()

    def focused(self):
        focus = self._d.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id

    def active(self):
        """The window manager's active window, None without a manager."""
        prop = self._root.get_full_property(self._atom["_NET_ACTIVE_WINDOW"], Xatom.WINDOW)
        return prop.value[0] if prop is not None and len(prop.value) else None

    def focus(self, wid):
        self._window(wid).set_input_focus(X.RevertToParent, X.CurrentTime)
        self._d.sync()

    def cover_window(self):
        """Maps a full-screen window of the test's own, on top of everything, and gives it
        the focus; returns its id."""
        screen = self._d.screen()
        w = self._root.create_window(0, 0, screen.width_in_pixels, screen.height_in_pixels, 0,
                                     screen.root_depth, X.InputOutput, X.CopyFromParent,
                                     background_pixel=screen.black_pixel,
                                     override_redirect=True)
        w.map()
        self._d.sync()
        self.focus(w.id)
        return w.id

    def destroy(self, wid):
        self._window(wid).destroy()
        self._d.sync()


class TitleWatcher:
    """Records every name that each new top-level window shows, from the moment it is mapped
    (names set while the window is still being built never reach the screen)."""

    def __init__(self, name):
        self._d = display.Display(name)
        self._d.set_error_handler(lambda *args: None)
        self._utf8 = self._d.intern_atom("UTF8_STRING")
        self._net_name = self._d.intern_atom("_NET_WM_NAME")
        self._lock = threading.Lock()
        self._names = {}
        self._mapped = set()
        self._stop = threading.Event()
        self._d.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self._d.sync()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _note(self, wid):
        w = self._d.create_resource_object("window", wid)
        try:
            prop = w.get_full_property(self._net_name, self._utf8)
        except error.XError:
            return
        if prop is None:
            return
        value = prop.value.decode("utf-8") if isinstance(prop.value, bytes) else prop.value
        with self._lock:
            names = self._names.setdefault(wid, [])
            if not names or names[-1] != value:
                names.append(value)

    def _run(self):
        while not self._stop.is_set():
            if not self._d.pending_events():
                select.select([self._d.fileno()], [], [], 0.1)
                if not self._d.pending_events():
                    continue
            ev = self._d.next_event()
            try:
                if ev.type == X.CreateNotify:
                    # Its own map events too: under a window manager they go to its frame.
                    ev.window.change_attributes(
                        event_mask=X.PropertyChangeMask | X.StructureNotifyMask)
                    self._d.sync()
                elif ev.type == X.MapNotify:
                    self._mapped.add(ev.window.id)
                    self._note(ev.window.id)
                elif (ev.type == X.PropertyNotify and ev.atom == self._net_name
                      and ev.window.id in self._mapped):
                    self._note(ev.window.id)
            except error.XError:
                continue

    def names(self, wid):
        with self._lock:
            return list(self._names.get(wid, []))

    def close(self):
        self._stop.set()
        self._thread.join(timeout=2)
        self._d.close()


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True,
                          text=True, timeout=10).stdout


def move_pointer(env, x, y):
    xdotool(env, "mousemove", str(x), str(y))


def drag(env, start, end, steps=20, over=None):
    """Presses the main button at start, moves in steps to end and releases it there: once
    over() is true (the target has seen the drag), or else after a short while."""
    move_pointer(env, *start)
    xdotool(env, "mousedown", "1")
    try:
        for i in range(1, steps + 1):
            move_pointer(env, start[0] + (end[0] - start[0]) * i // steps,
                         start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(0.03)
        if over is None:
            time.sleep(0.3)
        else:
            wait_until(over, 10, what="the drag to reach its target")
    finally:
        xdotool(env, "mouseup", "1")


def click(env, x, y, button=1, modifiers=()):
    """A real pointer click at screen position (x, y), with modifier keys held down."""
    move_pointer(env, x, y)
    for key in modifiers:
        xdotool(env, "keydown", key)
    try:
        xdotool(env, "click", str(button))
    finally:
        for key in reversed(modifiers):
            xdotool(env, "keyup", key)


def screenshot(display_name, wid, path, timeout=10):
    """Saves what window wid shows as a PNG file, once it shows more than a plain background
    and two looks 0.3 s apart agree (the first paint of a web view can take seconds)."""
    from PIL import Image

    d = display.Display(display_name)
    try:
        w = d.create_resource_object("window", wid)

        def grab():
            g = w.get_geometry()
            raw = w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
            return Image.frombytes("RGB", (g.width, g.height), raw.data, "raw", "BGRX")

        previous = None

        def settled():
            nonlocal previous
            image = grab()
            same = previous is not None and image.tobytes() == previous.tobytes()
            previous = image
            return same and image.getcolors(1) is None and image

        wait_until(settled, timeout, interval=0.3, what="the window to be painted").save(path)
    finally:
        d.close()
