"""The app as installed, by `cmake --install` into a prefix and from the Debian package: its
files in the standard places, and the installed app started from there with its icon on the
window and its probe module found."""

import contextlib

import pytest
from PIL import Image
from Xlib import Xatom, display

from conftest import APP_ID, desktop_entry
from harness.app import (LOCAL_PAGE, LOCAL_TITLE, Sandbox, WebDriverService, launched_by_driver,
                         new_session, quit_quietly)
from harness.page import Page
from harness.servers import json_reply, zev_server
from harness.xserver import XScreen, wait_until

ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
INSTALLED = sorted([
    "bin/zev-gc",
    "bin/zev-sonda",
    "lib/zev-gc/zev-probe.so",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
] + [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES])
EXECUTABLES = {"bin/zev-gc", "bin/zev-sonda"}


@pytest.fixture(params=["cmake-install", "deb"])
def prefix(request):
    return request.getfixturevalue({"cmake-install": "install_prefix",
                                    "deb": "unpacked_deb"}[request.param])


def test_files_are_in_the_standard_places(prefix):
    files = sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*") if not p.is_dir())
    assert files == INSTALLED
    for name in INSTALLED:
        mode = (prefix / name).stat().st_mode & 0o777
        assert mode == (0o755 if name in EXECUTABLES else 0o644), name


def window_icons(display_name, wid):
    """The images of _NET_WM_ICON by size: {(width, height): [ARGB, ...]}."""
    d = display.Display(display_name)
    try:
        w = d.create_resource_object("window", wid)
        prop = w.get_full_property(d.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
        wm_class = w.get_wm_class()
    finally:
        d.close()
    values = list(prop.value) if prop is not None else []
    icons, i = {}, 0
    while i + 2 <= len(values):
        width, height = values[i], values[i + 1]
        icons[(width, height)] = values[i + 2:i + 2 + width * height]
        i += 2 + width * height
    return wm_class, icons


def premultiplied(path):
    """The PNG's pixels as GTK hands them to _NET_WM_ICON: ARGB with premultiplied colours."""
    image = Image.open(path).convert("RGBA")
    return [(a, r * a // 255, g * a // 255, b * a // 255) for r, g, b, a in image.getdata()]


def close_enough(shown, drawn):
    """Equal pixels, allowing for rounding."""
    def channels(v):
        return [(v >> s) & 0xFF for s in (24, 16, 8, 0)]
    return len(shown) == len(drawn) and all(
        abs(x - y) <= 2 for s, d in zip(shown, drawn) for x, y in zip(channels(s), d))


@contextlib.contextmanager
def installed_app(prefix, sandbox, env):
    service = WebDriverService(env, sandbox.root)
    driver = None
    try:
        driver = new_session(service, launched_by_driver(prefix / "bin" / "zev-gc"))
        yield Page(driver)
    finally:
        if driver is not None:
            quit_quietly(driver)
        service.close()


def test_installed_app_shows_its_icon_and_loads_its_probe(prefix, xdisplay, tmp_path):
    sandbox = Sandbox(tmp_path, xdisplay).create()
    # No system data folders: the icon can only come from the installed tree itself.
    env = sandbox.env(XDG_DATA_DIRS=str(tmp_path / "no-system-data"),
                      GSETTINGS_SCHEMA_DIR="/usr/share/glib-2.0/schemas")
    server = zev_server(json_reply({"papel": "gc"}))
    screen = XScreen(xdisplay)
    try:
        with installed_app(prefix, sandbox, env) as page:
            page.go(LOCAL_PAGE)
            wid = wait_until(lambda: screen.windows_named(LOCAL_TITLE), 20,
                             what="the main window")[0]
            wm_class, icons = window_icons(xdisplay, wid)

            desktop_file = prefix / "share" / "applications" / f"{APP_ID}.desktop"
            assert wm_class[1] == desktop_entry(desktop_file)["StartupWMClass"]
            assert (16, 16) in icons and (128, 128) in icons, sorted(icons)
            for size in (16, 32):
                drawn = prefix / f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
                assert close_enough(icons[(size, size)], premultiplied(drawn)), f"{size} px icon"

            answer = page.invoke("testar_servidor", {"endereco": server.base})
            assert answer == {"ok": {"base": server.base, "papel": "gc"}}
    finally:
        screen.close()
        server.close()
        sandbox.remove()
