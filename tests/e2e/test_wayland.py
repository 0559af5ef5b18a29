"""What only Wayland does, on a headless sway: the focus moves only with an activation token
(a reused pop-up, a notification's click, a second start), WAYLAND_DISPLAY may be a path, and
pages look as they do on X11. The focus and the pictures are read from the compositor; the
input is real (a virtual pointer and keyboard)."""

import contextlib
import subprocess
import time
from pathlib import Path

import pytest
from PIL import Image, ImageChops

from harness.app import (LOCAL_TITLE, Sandbox, WebDriverService, launched_by_driver, new_session,
                         quit_quietly, wait_exit)
from harness.chooser import Chooser, screenshots_folder
from harness.notification_service import NotificationService
from harness.page import Page
from harness.prompts import BUTTON_WIDTH, SPACING, prompt_box_in
from harness.servers import Reply, json_reply
from harness.wayland import wait_painted
from harness.xserver import XScreen, die_with_parent, screenshot, start_xvfb, wait_until

pytestmark = pytest.mark.wayland

LAUNCHER = Path(__file__).parent / "harness" / "launcher_window.py"
LAUNCHER_TITLE = "Lançador"
START_FAILURE = "o aplicativo ZEV não abriu: "


@contextlib.contextmanager
def driven(env, logdir, binary):
    """The app started by WebKitWebDriver with env."""
    service = WebDriverService(env, logdir)
    driver = None
    try:
        driver = new_session(service, launched_by_driver(binary))
        yield Page(driver)
    finally:
        if driver is not None:
            quit_quietly(driver)
        service.close()


class Launcher:
    """A window of another program (harness/launcher_window.py) that takes the focus."""

    def __init__(self, compositor, sandbox):
        env = compositor.client_env(sandbox.runtime)
        env.update(GDK_BACKEND="wayland", DBUS_SESSION_BUS_ADDRESS="disabled:", GTK_A11Y="none",
                   HOME=str(sandbox.home))
        self._proc = subprocess.Popen(["/usr/bin/python3", str(LAUNCHER)], env=env, text=True,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        assert self._proc.stdout.readline().strip() == "ready"
        self.window = compositor.window(LAUNCHER_TITLE)

    def take_focus(self, compositor, device):
        """A real click on the launcher: it gets the focus, as the operator's click does."""
        compositor.msg(f'[title="^{LAUNCHER_TITLE}$"]', "focus")  # raises it over the app
        x, y, w, h = self.window["rect"]
        device.click(x + w // 2, y + h // 2)
        wait_until(lambda: compositor.focused() == LAUNCHER_TITLE, 10,
                   what="the launcher to get the focus")

    def token(self):
        self._proc.stdin.write("token\n")
        self._proc.stdin.flush()
        return self._proc.stdout.readline().strip()

    def close(self):
        self._proc.stdin.close()
        try:
            self._proc.wait(5)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait(5)


@pytest.fixture
def launcher(compositor, sandbox):
    window = Launcher(compositor, sandbox)
    yield window
    window.close()


def page_point(page, window, x, y):
    """The screen position of the point (x, y) of the page shown in the compositor's window
    (the web view fills the bottom of the window, below the menu bar)."""
    wx, wy, ww, wh = window["rect"]
    iw, ih = page.viewport()
    return wx + ww - iw + x, wy + wh - ih + y


# Item: a reused pop-up comes to the front with the focus.

MAIN_PAGE = """<title>Principal</title><body style='margin:0'>
<button id='abrir' style='position:fixed;left:0;top:0;width:400px;height:300px'>abrir</button>
<script>window.cliques = 0;
document.getElementById('abrir').onclick = () => { window.cliques++; window.open('/painel'); };
</script>"""
PANEL_PAGE = "<title>Painel</title><p>painel</p>"
SERVER_TITLE = "Tela do servidor"


def test_a_reused_popup_comes_to_the_front_with_the_focus(page, servers, compositor,
                                                         wayland_input):
    site = servers.http({"/": Reply(body=MAIN_PAGE), "/painel": Reply(body=PANEL_PAGE)})
    page.go(site.url("/"))
    main = compositor.window("Principal")
    assert page.script("return window.open('/painel') !== null")
    compositor.window("Painel")
    wait_until(lambda: compositor.focused() == "Painel", 10, what="the new pop-up's focus")

    # The operator goes back to the main window (it comes over the pop-up) and clicks its
    # button, which opens the same path again.
    compositor.focus("Principal")
    wayland_input.click(*page_point(page, main, 200, 150))
    wait_until(lambda: page.script("return window.cliques") == 1, 10, what="the click")
    wait_until(lambda: site.paths().count("/painel") == 2, 10, what="the pop-up's reload")
    wait_until(lambda: compositor.focused() == "Painel", 10,
               what="the reused pop-up to get the focus")
    wait_until(lambda: sorted(w["name"] for w in compositor.windows()) == ["Painel", "Principal"],
               10, what="one pop-up beside the main window")


# Item: a click on a notification brings its window forward.

NOTIFYING_TITLE = "Tela com avisos"
NOTIFYING_PAGE = f"""<title>{NOTIFYING_TITLE}</title><body style='margin:0;background:#fff'>
<script>
const relato = (chave, valor) => fetch('/relato?' + chave + '=' + encodeURIComponent(valor));
addEventListener('click', () => Notification.requestPermission().then(() => {{
  const aviso = new Notification('Aviso', {{body: 'corpo'}});
  aviso.onclick = () => relato('clique', 'sim');
}}), {{once: true}});
relato('pronto', 'sim');
</script>"""


def window_picture(compositor, sandbox, window, name):
    path = sandbox.root / f"{name}-{time.monotonic_ns()}.png"
    compositor.screenshot(sandbox.runtime, path, window["rect"])
    return Image.open(path)


def allow_the_prompt(compositor, sandbox, device, window):
    """Clicks "Permitir" of the prompt at the top of the window."""
    box = wait_until(lambda: prompt_box_in(window_picture(compositor, sandbox, window, "prompt")),
                     10, what="the notification prompt")
    time.sleep(0.6)  # a prompt may take no click at first
    left, top, right, bottom = box
    x, y = window["rect"][:2]
    device.click(x + right - BUTTON_WIDTH // 2 - BUTTON_WIDTH - SPACING, y + (top + bottom) // 2)
    wait_until(lambda: prompt_box_in(window_picture(compositor, sandbox, window, "prompt")) is None,
               10, what="the prompt to go")


def reported(server, key):
    return wait_until(lambda: any(p == f"/relato?{key}=sim" for p in server.paths()), 15,
                      what=f"the page to report {key!r}")


@pytest.fixture
def notifications(session_bus, tmp_path):
    service = NotificationService(session_bus, tmp_path)
    yield service
    service.close()


def test_a_click_on_a_notification_brings_its_window_forward(
        sandbox, servers, session_bus, notifications, compositor, wayland_input, launch):
    # launch comes last: the app ends before the service and the bus it uses.
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=NOTIFYING_PAGE), "/relato": Reply(body="")})
    launch(sandbox.env(bus=session_bus))
    chooser = compositor.window(LOCAL_TITLE)
    wait_until(lambda: compositor.focused() == LOCAL_TITLE, 10, what="the app's focus")
    wait_painted(compositor, sandbox.runtime, chooser)  # its field takes the keys from then on
    wayland_input.type(server.base)
    wayland_input.key("Return")
    window = compositor.window(NOTIFYING_TITLE)
    reported(server, "pronto")  # the page listens for the click from then on
    x, y, w, h = window["rect"]
    wayland_input.click(x + w // 2, y + h // 2)
    allow_the_prompt(compositor, sandbox, wayland_input, window)
    [shown] = wait_until(notifications.received, 10, what="the notification")

    other = Launcher(compositor, sandbox)
    try:
        other.take_focus(compositor, wayland_input)
        notifications.click(shown["id"])
        reported(server, "clique")
        wait_until(lambda: compositor.focused() == NOTIFYING_TITLE, 10,
                   what="the window to come forward")
    finally:
        other.close()


# Typing and the menu's shortcuts with the modifiers held, as on X11.

def test_typed_keys_open_a_server_and_ctrl_shift_l_goes_back_to_the_chooser(
        sandbox, servers, compositor, wayland_input, launch):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=f"<title>{SERVER_TITLE}</title><p>tela</p>")})
    launch(sandbox.env())
    chooser = compositor.window(LOCAL_TITLE)
    wait_until(lambda: compositor.focused() == LOCAL_TITLE, 10, what="the app's focus")
    wait_painted(compositor, sandbox.runtime, chooser)  # its field takes the keys from then on
    wayland_input.type(server.base)
    wayland_input.key("Return")
    compositor.window(SERVER_TITLE)
    wayland_input.key("ctrl+shift+l")
    compositor.window(LOCAL_TITLE)


# Item: a second start brings the main window forward.

def test_a_second_start_brings_the_main_window_forward_with_the_launchers_token(
        sandbox, session_bus, compositor, wayland_input, launcher, launch):
    first = launch(sandbox.env(bus=session_bus))
    compositor.window(LOCAL_TITLE)
    launcher.take_focus(compositor, wayland_input)

    token = launcher.token()
    assert token
    second = launch(sandbox.env(bus=session_bus, XDG_ACTIVATION_TOKEN=token), name="second")
    assert wait_exit(second, 20) == 0
    wait_until(lambda: compositor.focused() == LOCAL_TITLE, 10,
               what="the main window to come forward")
    assert len(compositor.windows_named(LOCAL_TITLE)) == 1
    assert first.running()


# Item: WAYLAND_DISPLAY may be a path.

def test_a_display_path_inside_the_runtime_folder_opens_the_app(sandbox, compositor, zev_gc):
    env = sandbox.env()
    env["WAYLAND_DISPLAY"] = str(sandbox.runtime / env["WAYLAND_DISPLAY"])
    with driven(env, sandbox.root, zev_gc) as page:
        Chooser(page).wait_ready()
        assert page.driver.title == LOCAL_TITLE


def test_a_display_path_the_pages_cannot_reach_is_a_clear_start_failure(sandbox, compositor,
                                                                       launch):
    env = sandbox.env()
    env["WAYLAND_DISPLAY"] = str(compositor.socket)  # the compositor's own folder
    app = launch(env)
    assert wait_exit(app, 20) == 101
    lines = [line for line in app.stderr().splitlines() if line.startswith(START_FAILURE)]
    assert len(lines) == 1, app.stderr()
    assert str(compositor.socket) in lines[0] and "XDG_RUNTIME_DIR" in lines[0]
    assert not compositor.windows_named(LOCAL_TITLE)


# Pages look the same as on X11.

LOOK_TITLE = "Aparência"
LOOK_PAGE = f"""<title>{LOOK_TITLE}</title>
<body style='margin:0;overflow:hidden;background:#20242c;font:24px sans-serif;color:#f0f0f0'>
<div style='position:absolute;left:40px;top:40px;width:300px;height:200px;background:#e08a1e'>
</div>
<div style='position:absolute;left:400px;top:60px;width:500px;height:120px;
  background:linear-gradient(90deg,#1e6ee0,#e01e6e)'></div>
<p style='position:absolute;left:40px;top:300px'>Transmissão às 20h — confira a escala</p>
<input style='position:absolute;left:40px;top:380px;width:400px' value='127.0.0.1:8080'>
</body>"""


def page_area(image, viewport):
    """The bottom-right part of a window's picture that shows the page."""
    iw, ih = viewport
    w, h = image.size
    return image.convert("RGB").crop((w - iw, h - ih, w, h))


def test_pages_look_as_on_x11(sandbox, compositor, servers, zev_gc, tmp_path):
    site = servers.http({"/": Reply(body=LOOK_PAGE)})
    folder = screenshots_folder()

    with driven(sandbox.env(), sandbox.root, zev_gc) as page:
        page.go(site.url("/"))
        window = compositor.window(LOOK_TITLE)
        wait_painted(compositor, sandbox.runtime, window)
        viewport = page.viewport()
        wayland = page_area(window_picture(compositor, sandbox, window, "look"), viewport)
    wayland.save(folder / "aparencia-wayland.png")

    limit = 0.001 * viewport[0] * viewport[1]

    def differing(x11):
        difference = ImageChops.difference(wayland, x11).convert("L")
        return sum(1 for value in difference.getdata() if value > 16)

    xvfb, name = start_xvfb()
    x_box = Sandbox(tmp_path / "x11", name).create()
    try:
        with driven(x_box.env(), x_box.root, zev_gc) as page:
            page.go(site.url("/"))
            screen = XScreen(name)
            try:
                wid = wait_until(lambda: screen.windows_named(LOOK_TITLE), 20,
                                 what="the X11 window")[0]
                assert page.viewport() == viewport
                path = tmp_path / "x11.png"
                last = {}

                def looks_the_same():  # once the X11 window has been painted
                    screenshot(name, wid, path)
                    last["image"] = page_area(Image.open(path), viewport)
                    last["differing"] = differing(last["image"])
                    return last["differing"] <= limit

                try:
                    wait_until(looks_the_same, 20, interval=0.3, what="the X11 window's look")
                except AssertionError:
                    pass  # told below, with the picture saved
            finally:
                screen.close()
    finally:
        x_box.remove()
        xvfb.terminate()
        xvfb.wait(10)
    last["image"].save(folder / "aparencia-x11.png")

    assert last["differing"] <= limit, f"{last['differing']} pixels differ"
