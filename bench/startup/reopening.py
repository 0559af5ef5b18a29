"""The reopening start: an operator's second start, on which the chooser reopens the server used
last. The demo server (tools/demo/zev_demo.py) runs on loopback; each contender's HOME is made
once by a first start that adds the server the way an operator does (real keys into the chooser),
or, for Chromium and the bare window, that opens the same page; every counted start then runs on
a copy of that HOME."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import benchenv  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEMO = os.path.join(REPO, "tools", "demo", "zev_demo.py")
CHOOSER_TITLE = "ZEV GC"
DEMO_TITLE = "ZEV GC — servidor de demonstração"


class DemoServer:
    """The demo ZEV server on a free loopback port."""

    def __init__(self):
        self.port = benchenv.free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", DEMO, "--port", str(self.port)], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                benchenv.socket.create_connection(("127.0.0.1", self.port), 0.2).close()
                return self
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the demo server did not start")

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait(5)


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


def window_titled(display, title, deadline):
    """The id of a top-level window now titled `title`, waiting until deadline."""
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"],
                               env={"DISPLAY": display}, capture_output=True, text=True)
        ids = found.stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.1)
    return None


def stop(process):
    """SIGTERM, and the process's own end (the engine writes the storage as it quits)."""
    benchenv.end_tree(process, grace=10)


class UsedHome:
    """A HOME made by one first start of a contender, copied for every counted start."""

    def __init__(self, display, name):
        self.display = display
        self.template = benchenv.PrivateHome(display)
        self.template.__enter__()
        self.name = name

    def copy(self):
        home = benchenv.PrivateHome(self.display)
        home.__enter__()
        shutil.rmtree(home.root)
        # Not the first start's sockets, locks and temporary files.
        shutil.copytree(self.template.root, home.root, symlinks=True,
                        ignore=shutil.ignore_patterns("Singleton*", "tmp", "runtime"))
        return home

    def close(self):
        self.template.__exit__()


def add_server_home(display, binary, base, timeout=60):
    """A HOME in which the app's chooser has stored `base` and opened it: typed in and Return."""
    used = UsedHome(display, "zev-gc")
    env = used.template.env()
    process = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        deadline = time.monotonic() + timeout
        window = window_titled(display, CHOOSER_TITLE, deadline)
        if window is None:
            raise RuntimeError(f"{binary}: no chooser")
        time.sleep(0.5)
        xdotool(env, "windowfocus", "--sync", window)
        xdotool(env, "type", "--delay", "30", base)
        xdotool(env, "key", "Return")
        if window_titled(display, DEMO_TITLE, deadline) is None:
            raise RuntimeError(f"{binary}: the demo server's page did not open")
        time.sleep(2)
    finally:
        stop(process)
    return used


def opened_home(display, argv_of_home, timeout=60, tries=3):
    """A HOME in which a program (Chromium, the bare window) has shown the demo page once."""
    for _ in range(tries - 1):
        try:
            return opened_home_once(display, argv_of_home, timeout)
        except RuntimeError as error:
            print(f"{error}; once more", file=sys.stderr)
    return opened_home_once(display, argv_of_home, timeout)


def opened_home_once(display, argv_of_home, timeout):
    used = UsedHome(display, "page")
    env = used.template.env()
    process = subprocess.Popen(argv_of_home(used.template.root), env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        if window_titled(display, DEMO_TITLE, time.monotonic() + timeout) is None:
            raise RuntimeError(f"{argv_of_home('')[0]}: the demo page did not open")
        time.sleep(2)
    finally:
        stop(process)
    return used
