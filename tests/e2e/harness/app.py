"""Starting the app in a private environment, directly or through WebKitWebDriver."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.options import ArgOptions
from selenium.webdriver.remote.remote_connection import RemoteConnection

from .xserver import die_with_parent, wait_until

APP_ID = "com.orvanto.gc"
BROWSER_NAME = "zev-gc"
LOCAL_ORIGIN = "zev://localhost"
LOCAL_PAGE = LOCAL_ORIGIN + "/index.html"
LOCAL_TITLE = "ZEV GC"
NO_BUS = "disabled:"
# The app under test is the AddressSanitizer build, several times slower.
SANITIZED = os.environ.get("ZEV_E2E_SANITIZED") == "1"

# Variables of the test runner's own session that must not reach the app: another display,
# another bus, proxies (the probe reads them) and the user's own folders.
_INHERITED_DROPS = {
    "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "XAUTHORITY",
    "http_proxy", "https_proxy", "all_proxy", "no_proxy", "ftp_proxy",
    "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY", "FTP_PROXY",
    "WEBKIT_INSPECTOR_SERVER", "GDK_BACKEND", "DISPLAY",
}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.2):
            return True
    except OSError:
        return False


@dataclass
class Sandbox:
    """A private HOME with its XDG folders inside it, and a runtime folder outside it. The
    display is an X display's name, or a Wayland compositor (harness.wayland.Compositor)."""

    root: Path
    display: str
    runtime: Path = None

    @property
    def home(self):
        return self.root / "home"

    @property
    def data_home(self):
        return self.home / ".local" / "share"

    @property
    def cache_home(self):
        return self.home / ".cache"

    def create(self):
        self.home.mkdir(parents=True)
        # Sockets live in the runtime folder, and a socket path is limited to 107 bytes.
        self.runtime = Path(tempfile.mkdtemp(prefix="zev-e2e-"))
        return self

    def remove(self):
        shutil.rmtree(self.runtime, ignore_errors=True)

    def env(self, bus=NO_BUS, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in _INHERITED_DROPS and not k.startswith("XDG_")}
        env.update(
            HOME=str(self.home),
            XDG_DATA_HOME=str(self.data_home),
            XDG_CACHE_HOME=str(self.cache_home),
            XDG_CONFIG_HOME=str(self.home / ".config"),
            XDG_STATE_HOME=str(self.home / ".local" / "state"),
            XDG_RUNTIME_DIR=str(self.runtime),
            DISPLAY=self.display,
            GDK_BACKEND="x11",
            DBUS_SESSION_BUS_ADDRESS=bus,
            LANG="C.UTF-8",
            GTK_A11Y="none",
            NO_AT_BRIDGE="1",
        )
        if not isinstance(self.display, str):
            del env["DISPLAY"]
            env.update(WAYLAND_DISPLAY=self.display.link_into(self.runtime),
                       GDK_BACKEND="wayland")
        env.update(extra)
        return env

    def written_files(self):
        """Every file and folder under HOME, relative to HOME."""
        return sorted(p.relative_to(self.home) for p in self.home.rglob("*"))


class SessionBus:
    """A private dbus-daemon for one test."""

    def __init__(self, runtime):
        path = Path(runtime) / "bus"
        self._proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             f"--address=unix:path={path}"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            preexec_fn=die_with_parent)
        self.address = self._proc.stdout.readline().strip()
        if not self.address:
            raise RuntimeError(f"dbus-daemon ended with status {self._proc.wait(5)}")

    def close(self):
        self._proc.terminate()
        self._proc.wait(5)


class Process:
    """A child process with its output in files; never left running."""

    def __init__(self, args, env, logdir, name, cwd=None):
        logdir = Path(logdir)
        self.stdout_path = logdir / f"{name}.out"
        self.stderr_path = logdir / f"{name}.err"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(args, env=env, stdout=out, stderr=err, cwd=cwd,
                                         stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)

    @property
    def pid(self):
        return self.proc.pid

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def wait(self, timeout):
        return self.proc.wait(timeout)

    def running(self):
        return self.proc.poll() is None

    def signal(self, signum):
        self.proc.send_signal(signum)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)


class WebDriverService:
    """WebKitWebDriver on a free loopback port, started with the sandbox's environment."""

    def __init__(self, env, logdir):
        self.port = free_port()
        self._process = Process(["WebKitWebDriver", f"--port={self.port}"], env, logdir,
                                "webdriver")
        wait_until(lambda: port_open(self.port) or not self._process.running(), 10,
                   what="WebKitWebDriver to listen")
        if not self._process.running():
            raise RuntimeError("WebKitWebDriver ended: " + self._process.stderr())
        self.url = f"http://127.0.0.1:{self.port}"

    def _children(self):
        pid = self._process.pid
        found = set()
        for task in Path(f"/proc/{pid}/task").glob("*"):
            try:
                found.update(int(c) for c in (task / "children").read_text().split())
            except OSError:
                continue
        return found

    def app_pid(self):
        """The app that the driver started (its UI process)."""
        (pid,) = wait_until(lambda: self._children(), 10, what="the driver's app")
        return pid

    def close(self):
        # The driver ends the app when the session ends; let it reap the app before it goes.
        wait_until(lambda: not self._children(), 10, what="the driver's app to end")
        self._process.stop()


class _Capabilities(ArgOptions):
    def __init__(self, capabilities):
        super().__init__()
        self._capabilities = capabilities

    def to_capabilities(self):
        return self._capabilities

    @property
    def default_capabilities(self):
        return {}


def launched_by_driver(binary):
    """Capabilities with which the driver starts the app (or run_app.py) in automation
    mode."""
    return {"browserName": BROWSER_NAME,
            "webkitgtk:browserOptions": {"binary": str(binary), "args": ["--automation"]}}


def new_session(service, capabilities):
    # A start that crashes leaves the driver waiting; no single command takes this long.
    RemoteConnection.set_timeout(60)
    driver = webdriver.Remote(command_executor=service.url,
                              options=_Capabilities(capabilities))
    driver.set_script_timeout(15)
    driver.set_page_load_timeout(15)
    return driver


RUN_APP = Path(__file__).with_name("run_app.py")


class ExitStatus:
    """The exit status of an app started through run_app.py, once it has ended."""

    def __init__(self, folder):
        self.path = Path(folder) / "exit-status"

    def env(self, binary):
        return {"ZEV_E2E_APP": str(binary), "ZEV_E2E_STATUS": str(self.path)}

    def wait(self, timeout):
        """The status, or None when the app is still running after timeout seconds."""
        try:
            wait_until(self.path.exists, timeout, what="the app to end")
        except AssertionError:
            return None
        return int(self.path.read_text())


def quit_quietly(driver):
    try:
        driver.quit()
    except (WebDriverException, OSError):
        pass


def wait_exit(process, timeout):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def wait_window(screen, process, title, timeout=20):
    """The id of the first top-level window named title; fails early if the app ends."""
    def shown():
        assert process.running(), f"the app ended early: {process.stderr()}"
        return screen.windows_named(title)
    return wait_until(shown, timeout, what=f"a window named '{title}'")[0]


def elapsed(action):
    start = time.monotonic()
    value = action()
    return time.monotonic() - start, value
