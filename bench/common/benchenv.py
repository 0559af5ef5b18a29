"""Shared pieces of the desktop benchmarks: a private X server and environment, process trees
and their memory, and waiting for a window title."""

import os
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time

from Xlib import X, display as xdisplay, error
from Xlib.support import unix_connect

_socket_by_path = unix_connect.get_socket


def _abstract_socket_first(dname, protocol, host, dno):
    """The display's abstract socket, which belongs to this network namespace, before the file
    /tmp/.X11-unix/X<n>, which X servers of other namespaces (other test runs on the machine)
    remove and make again for displays of their own."""
    if not host and protocol in (None, "unix"):
        try:
            sock = unix_connect._get_unix_socket(f"\0/tmp/.X11-unix/X{dno}")
            unix_connect._ensure_not_inheritable(sock)
            return sock
        except OSError:
            pass
    return _socket_by_path(dname, protocol, host, dno)


unix_connect.get_socket = _abstract_socket_first


class Xvfb:
    """One Xvfb on a free display number, ended on exit. It does not reset when its last
    client disconnects, so that every start meets the same server."""

    def __init__(self, size="1920x1080x24"):
        self.size = size
        self.process = None
        self.display = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip():
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *_):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class PrivateHome:
    """A temporary HOME with its own XDG folders, removed on exit."""

    def __init__(self, display):
        self.display = display
        self.root = None

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="zev-bench-")
        return self

    def __exit__(self, *_):
        shutil.rmtree(self.root, ignore_errors=True)

    def env(self):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE"):
            env.pop(name, None)
        folders = {"HOME": "home", "XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache",
                   "XDG_CONFIG_HOME": "config", "XDG_RUNTIME_DIR": "runtime", "TMPDIR": "tmp"}
        for name, folder in folders.items():
            path = os.path.join(self.root, folder)
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[name] = path
        env["DISPLAY"] = self.display
        env["GDK_BACKEND"] = "x11"
        env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        return env


def _stats():
    """(pid, the fields of /proc/<pid>/stat after the command's name) of every living process."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                yield int(entry), stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue


def descendants(pid):
    """pid and every living process below it."""
    children = {}
    for member, fields in _stats():
        children.setdefault(int(fields[1]), []).append(member)
    found, pending = [], [pid]
    while pending:
        current = pending.pop()
        found.append(current)
        pending.extend(children.get(current, []))
    return found


def memory_kib(pid):
    """(PSS, private dirty) of one process in KiB from smaps_rollup; (0, 0) when it is gone.

    PSS splits each shared page among the processes that map it, so it moves with whatever else
    runs on the machine: other WebKit processes share the engine's libraries, and a library page
    that only this process maps counts in full. Private dirty memory (the heap, the JavaScript
    heap, written data) is the part that no other process changes."""
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                parts = line.split()
                if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                    fields[parts[0][:-1]] = int(parts[1])
    except OSError:
        return 0, 0
    return fields.get("Pss", 0), fields.get("Private_Dirty", 0)


def private_kib(pid):
    """(private clean, private dirty) memory of one process in KiB from smaps_rollup; (0, 0)
    when it is gone. Unlike PSS, neither depends on which other processes map the same pages,
    except that a clean library page counts as private while no other process maps it."""
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                parts = line.split()
                if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                    fields[parts[0][:-1]] = int(parts[1])
    except OSError:
        return 0, 0
    return fields.get("Private_Clean", 0), fields.get("Private_Dirty", 0)


def end_tree(process, grace=5.0):
    """SIGTERM to the process, then SIGKILL to whatever of its tree is left after grace."""
    tree = descendants(process.pid)
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        pass
    # Chromium's helpers outlive their parent; a start in a session of its own leaves none.
    for pid in tree + session_members(process.pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    if process.poll() is None:
        process.wait()


def session_members(session):
    """Every living process of the session `session` (the id of its leader)."""
    return [member for member, fields in _stats() if int(fields[3]) == session]


class TitleWatch:
    """Waits, by X events, for a top-level window whose name is one exact text.

    Create it before starting the program: it listens on the root for new windows, then on each
    new window for changes of WM_NAME and _NET_WM_NAME."""

    def __init__(self, display_name):
        self.display_name = display_name
        self._connect()
        self.known = set(w.id for w in self.root.query_tree().children)

    def _connect(self):
        self.conn = xdisplay.Display(self.display_name)
        # Windows come and go while they are looked at; errors about vanished ones are expected.
        self.conn.set_error_handler(lambda *_: None)
        self.root = self.conn.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.net_wm_name = self.conn.intern_atom("_NET_WM_NAME")
        self.utf8 = self.conn.intern_atom("UTF8_STRING")
        self.conn.sync()

    def close(self):
        try:
            self.conn.close()
        except error.ConnectionClosedError:
            pass

    def _name(self, window):
        try:
            prop = window.get_full_property(self.net_wm_name, self.utf8)
            if prop and prop.value:
                value = prop.value
                return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
            name = window.get_wm_name()
            return name.decode("latin-1") if isinstance(name, bytes) else name
        except Exception:  # the window may be gone already
            return None

    def _watch(self, window):
        try:
            window.change_attributes(event_mask=X.PropertyChangeMask)
        except Exception:
            return None
        self.conn.sync()
        return window

    def wait(self, title, deadline):
        """Monotonic time at which a new window first had the title; None when deadline passed.
        A connection that the X server closes is opened again, and the windows are looked at
        afresh."""
        while True:
            try:
                return self._wait(title, deadline)
            except error.ConnectionClosedError:
                self._connect()

    def _wait(self, title, deadline):
        watched = {}
        # Windows that already exist (created between __init__ and now) are looked at as well.
        for window in self.root.query_tree().children:
            if window.id not in self.known and self._watch(window):
                watched[window.id] = window
                if self._name(window) == title:
                    return time.monotonic()
        while True:
            while self.conn.pending_events():
                event = self.conn.next_event()
                if event.type == X.CreateNotify and event.window.id not in self.known:
                    window = self._watch(event.window)
                    if window is not None:
                        watched[window.id] = window
                        if self._name(window) == title:
                            return time.monotonic()
                elif event.type == X.PropertyNotify and event.window.id in watched:
                    if self._name(watched[event.window.id]) == title:
                        return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.conn.fileno()], [], [], min(left, 0.05))

    def forget_new_windows(self):
        """Drains the queue and takes every window now on the root as known."""
        while self.conn.pending_events():
            self.conn.next_event()
        self.known = set(w.id for w in self.root.query_tree().children)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_driver(env, app):
    """WebKitWebDriver on a free loopback port, and a session on the app in automation mode;
    returns (driver process, session)."""
    from selenium import webdriver
    from selenium.webdriver.common.options import ArgOptions

    class Capabilities(ArgOptions):
        def __init__(self, capabilities):
            super().__init__()
            self._capabilities = capabilities

        def to_capabilities(self):
            return self._capabilities

        @property
        def default_capabilities(self):
            return {}

    port = free_port()
    process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            break
        except OSError:
            time.sleep(0.05)
    capabilities = {"browserName": "zev-gc",
                    "webkitgtk:browserOptions": {"binary": app, "args": ["--automation"]}}
    driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{port}",
                              options=Capabilities(capabilities))
    return process, driver


def stop_driver(process, driver):
    """Ends the session (and with it the app), then the driver's whole process tree."""
    try:
        driver.quit()
    except Exception:  # the app may be gone already
        pass
    end_tree(process)


def chromium_argv(binary, url, profile, extra=()):
    """Chromium in --app mode on url with a fresh profile and nothing running in the background;
    --no-sandbox only as root, where its sandbox cannot start."""
    argv = [binary, f"--app={url}", f"--user-data-dir={profile}", "--disable-gpu",
            "--no-first-run", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--window-size=1600,950", *extra]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")
    return argv


CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """User plus system CPU seconds of each living process: {pid: seconds}."""
    times = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        times[pid] = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return times


def tree_cpu_percent(root, seconds, exclude=()):
    """CPU of root's process tree over the next `seconds`, in percent of one core. A process
    that ends in between counts for nothing; one that starts counts from zero."""
    tree = [pid for pid in descendants(root) if pid not in exclude]
    before = cpu_seconds(tree)
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    tree = [pid for pid in descendants(root) if pid not in exclude]
    after = cpu_seconds(tree)
    used = sum(after[pid] - before.get(pid, 0.0) for pid in after)
    return 100.0 * used / elapsed


def tree_private_dirty_kib(root, exclude=()):
    """Private dirty memory of root's process tree in KiB, and the same per program name."""
    total, per_program = 0, {}
    for pid in descendants(root):
        if pid in exclude:
            continue
        dirty = memory_kib(pid)[1]
        try:
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
        except OSError:
            continue
        total += dirty
        per_program[name] = per_program.get(name, 0) + dirty
    return total, per_program
