"""A private headless Wayland compositor (sway), and what the tests observe and do on it from
outside the app: its window tree and focus through sway's IPC, screenshots, and real input
through the project's own virtual keyboard and pointer (tests/e2e/wayland_input).

sway refuses to run as root, so under root it runs as the unprivileged user nobody, in a
runtime folder of its own. A client reaches it through a symlink in the client's own runtime
folder and a relative WAYLAND_DISPLAY: the engine's sandboxed web processes open the display
only by a name inside XDG_RUNTIME_DIR.
"""

import json
import os
import pwd
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from .xserver import die_with_parent, wait_until

WIDTH, HEIGHT = 1920, 1200
# New windows float at the size they ask for, as on a desktop of overlapping windows, without
# borders; an activation request moves the focus (sway's default only marks the window urgent).
CONFIG = f"""
xwayland disable
output HEADLESS-1 resolution {WIDTH}x{HEIGHT} position 0 0
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
focus_on_window_activation focus
focus_follows_mouse no
"""
CLIENT_NAME = "wayland-0"


def lane_is_wayland():
    """True in the Wayland lane of the end-to-end tests."""
    return os.environ.get("ZEV_E2E_DISPLAY") == "wayland"


def _as_compositor_user():
    """The command prefix that runs sway as an unprivileged user when the tests run as root."""
    if os.getuid() != 0:
        return [], None
    user = pwd.getpwnam("nobody")
    return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"], user


class Compositor:
    """sway on the headless backend, drawing with pixman, without input devices of its own."""

    def __init__(self, timeout=20):
        self.root = Path(tempfile.mkdtemp(prefix="zev-sway-"))
        self.root.chmod(0o755)
        self.runtime = self.root / "run"
        self.runtime.mkdir(mode=0o700)
        prefix, user = _as_compositor_user()
        if user is not None:
            os.chown(self.runtime, user.pw_uid, user.pw_gid)
        config = self.root / "config"
        config.write_text(CONFIG)
        config.chmod(0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.root),
               "XDG_RUNTIME_DIR": str(self.runtime), "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman", "LANG": "C.UTF-8"}
        self.log = self.root / "sway.log"
        with open(self.log, "wb") as log:
            self._proc = subprocess.Popen([*prefix, "sway", "-c", str(config)], env=env,
                                          stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                                          preexec_fn=die_with_parent)

        def ready():
            assert self._proc.poll() is None, f"sway ended: {self.log.read_text()[-2000:]}"
            sockets = [p for p in self.runtime.glob("wayland-*") if not p.name.endswith(".lock")]
            ipc = list(self.runtime.glob("sway-ipc.*.sock"))
            return sockets and ipc and (sockets[0], ipc[0])

        self.socket, self.ipc = wait_until(ready, timeout, what="sway to listen")

    def close(self):
        self._proc.terminate()
        try:
            self._proc.wait(10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait(5)
        shutil.rmtree(self.root, ignore_errors=True)

    def link_into(self, runtime):
        """Makes the compositor reachable from a client's runtime folder; returns the name
        for WAYLAND_DISPLAY."""
        link = Path(runtime) / CLIENT_NAME
        if not link.is_symlink():
            link.symlink_to(self.socket)
        return CLIENT_NAME

    def client_env(self, runtime):
        """What a client of the tests' own (input, screenshots) needs to reach the compositor."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_RUNTIME_DIR=str(runtime), WAYLAND_DISPLAY=self.link_into(runtime))
        return env

    # sway's IPC

    def msg(self, *args):
        out = subprocess.run(["swaymsg", "-s", str(self.ipc), *args], check=True,
                             capture_output=True, text=True, timeout=10).stdout
        return json.loads(out) if out.strip().startswith(("[", "{")) else out

    def windows(self):
        """Every window on the screen: dicts with "id", "name", "app_id", "pid", "focused",
        "rect" (x, y, width, height of its content), "urgent"."""
        found = []

        def walk(node):
            if node.get("pid"):
                r = node["rect"]
                found.append({"id": node["id"], "name": node.get("name"),
                              "app_id": node.get("app_id"), "pid": node["pid"],
                              "focused": node.get("focused", False),
                              "urgent": node.get("urgent", False),
                              "rect": (r["x"], r["y"], r["width"], r["height"])})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.msg("-t", "get_tree"))
        return found

    def windows_named(self, name):
        return [w for w in self.windows() if w["name"] == name]

    def window(self, name, timeout=20):
        """The first window named name, once there is one."""
        return wait_until(lambda: self.windows_named(name), timeout,
                          what=f"a window named {name!r}")[0]

    def focused(self):
        """The name of the window with the keyboard focus, or None."""
        return next((w["name"] for w in self.windows() if w["focused"]), None)

    def focus(self, name):
        self.msg(f'[title="^{name}$"]', "focus")
        wait_until(lambda: self.focused() == name, 10, what=f"{name!r} to get the focus")

    def screenshot(self, runtime, path, rect):
        """Saves a part (x, y, width, height) of the screen as a PNG file."""
        x, y, w, h = rect
        subprocess.run(["grim", "-g", f"{x},{y} {w}x{h}", str(path)], check=True,
                       env=self.client_env(runtime), capture_output=True, timeout=20)


def wait_painted(compositor, runtime, window, timeout=20):
    """Waits until the window shows more than a plain background and two looks 0.3 s apart
    agree (the first paint of a web view can take seconds)."""
    from PIL import Image

    path = Path(runtime) / "painted.png"
    previous = None

    def settled():
        nonlocal previous
        compositor.screenshot(runtime, path, window["rect"])
        image = Image.open(path).convert("RGB")
        same = previous is not None and image.tobytes() == previous.tobytes()
        previous = image
        return same and image.getcolors(1) is None

    wait_until(settled, timeout, interval=0.3, what="the window to be painted")


class Input:
    """A virtual keyboard and pointer that stay for the whole test."""

    def __init__(self, compositor, runtime):
        binary = os.environ.get("ZEV_E2E_WAYLAND_INPUT")
        if not binary or not Path(binary).is_file():
            raise RuntimeError("ZEV_E2E_WAYLAND_INPUT must name the built input client")
        self._proc = subprocess.Popen([binary, str(WIDTH), str(HEIGHT)],
                                      env=compositor.client_env(runtime), text=True,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      preexec_fn=die_with_parent)
        line = self._proc.stdout.readline().strip()
        if line != "ready":
            raise RuntimeError(f"the input client did not start: {line!r}")

    def _send(self, command):
        self._proc.stdin.write(command + "\n")
        self._proc.stdin.flush()
        answer = self._proc.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"input {command!r}: {answer!r}")

    def move(self, x, y):
        self._send(f"move {round(x)} {round(y)}")

    def click(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.1)
        self._send(f"click {button}")

    def key(self, combo):
        self._send(f"key {combo}")

    def type(self, text):
        self._send(f"type {text}")

    def close(self):
        self._proc.stdin.close()
        try:
            self._proc.wait(5)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait(5)
