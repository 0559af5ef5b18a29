"""Fixtures: one private Xvfb per test run; per test a private HOME and XDG folders, a
WebKitWebDriver, the app, and loopback servers on 127.0.0.1."""

import contextlib
import os
from pathlib import Path

import pytest

from harness.app import (RUN_APP, ExitStatus, Process, Sandbox, SessionBus, WebDriverService,
                         launched_by_driver, new_session, quit_quietly)
from harness.chooser import Chooser
from harness.desktop import SMALL_SCREEN, TINY_SCREEN, Desk, Display
from harness.page import Page
from harness.servers import ServerPool
from harness.wayland import Compositor, Input, lane_is_wayland
from harness.xserver import TitleWatcher, XScreen, start_xvfb

# The Wayland lane runs the same tests with a headless compositor instead of Xvfb; what needs
# an X display of its own is skipped there.
X11_ONLY = {"screen", "title_watcher", "desk"}


def pytest_collection_modifyitems(config, items):
    for item in items:
        wayland_only = item.get_closest_marker("wayland") is not None
        if lane_is_wayland() and (X11_ONLY & set(item.fixturenames) or item.get_closest_marker("x11")):
            item.add_marker(pytest.mark.skip(reason="needs an X display"))
        elif not lane_is_wayland() and wayland_only:
            item.add_marker(pytest.mark.skip(reason="runs in the Wayland lane"))


@pytest.fixture(scope="session")
def zev_gc():
    path = os.environ.get("ZEV_GC")
    if not path or not Path(path).is_file():
        pytest.fail("ZEV_GC must name the built zev-gc executable", pytrace=False)
    return Path(path)


@pytest.fixture(scope="session")
def xdisplay():
    """The display of the test run: an X display's name, or in the Wayland lane the
    compositor."""
    if lane_is_wayland():
        compositor = Compositor()
        yield compositor
        compositor.close()
        return
    proc, name = start_xvfb()
    yield name
    proc.terminate()
    proc.wait(10)


@pytest.fixture(scope="session")
def openbox_display():
    """A second private Xvfb (1920 x 1200) with openbox managing its windows."""
    d = Display()
    yield d
    d.close()


@pytest.fixture(scope="session")
def small_openbox_display():
    """A 1366 x 768 Xvfb with openbox: a small studio screen."""
    d = Display(SMALL_SCREEN)
    yield d
    d.close()


@pytest.fixture(scope="session")
def tiny_openbox_display():
    """A 1024 x 600 Xvfb with openbox: smaller than the main window's minimum size."""
    d = Display(TINY_SCREEN)
    yield d
    d.close()


class _Bare:
    """The run's own Xvfb, without a window manager, as a Display."""

    managed = False

    def __init__(self, name):
        self.name = name


DESKS = {"openbox": "openbox_display", "openbox-1366x768": "small_openbox_display",
         "openbox-1024x600": "tiny_openbox_display", "bare": None}


@pytest.fixture
def desk(request, tmp_path, zev_gc):
    """A seat at a desktop for one test: openbox on Xvfb unless the test asks for another
    with `@pytest.mark.parametrize("desk", [...], indirect=True)` ("openbox",
    "openbox-1366x768", "openbox-1024x600", or "bare": the run's Xvfb without a window
    manager)."""
    kind = getattr(request, "param", "openbox")
    fixture = DESKS[kind]
    shown = request.getfixturevalue(fixture) if fixture else _Bare(
        request.getfixturevalue("xdisplay"))
    seat = Desk(shown, tmp_path / "desk", zev_gc)
    yield seat
    seat.close()


@pytest.fixture
def compositor(xdisplay):
    if not lane_is_wayland():
        pytest.skip("runs in the Wayland lane")
    return xdisplay


@pytest.fixture
def wayland_input(compositor, sandbox):
    """A virtual keyboard and pointer on the compositor, for the whole test."""
    device = Input(compositor, sandbox.runtime)
    yield device
    device.close()


@pytest.fixture
def screen(xdisplay):
    s = XScreen(xdisplay)
    yield s
    s.close()


@pytest.fixture
def title_watcher(xdisplay):
    watcher = TitleWatcher(xdisplay)
    yield watcher
    watcher.close()


@pytest.fixture
def sandbox(tmp_path, xdisplay):
    box = Sandbox(tmp_path, xdisplay).create()
    yield box
    box.remove()


@contextlib.contextmanager
def driven_app(box, binary):
    """The app started by WebKitWebDriver in automation mode, without a session bus."""
    service = WebDriverService(box.env(), box.root)
    driver = None
    try:
        driver = new_session(service, launched_by_driver(binary))
        yield Page(driver, service.app_pid())
    finally:
        if driver is not None:
            quit_quietly(driver)
        service.close()


@pytest.fixture
def session_bus(sandbox):
    bus = SessionBus(sandbox.runtime)
    yield bus.address
    bus.close()


@pytest.fixture
def servers():
    pool = ServerPool()
    yield pool
    pool.close()


@pytest.fixture
def page(sandbox, zev_gc):
    """A fresh app for one test."""
    with driven_app(sandbox, zev_gc) as p:
        yield p


@pytest.fixture
def chooser(page):
    """The chooser page of a fresh app, once it knows its role."""
    c = Chooser(page)
    c.wait_ready()
    return c


@pytest.fixture(scope="module")
def shared_page(tmp_path_factory, xdisplay, zev_gc):
    """One app for all the tests of a module that leave no windows or state behind."""
    box = Sandbox(tmp_path_factory.mktemp("shared"), xdisplay).create()
    try:
        with driven_app(box, zev_gc) as p:
            yield p
    finally:
        box.remove()


@pytest.fixture
def launch(zev_gc, tmp_path):
    """Starts zev-gc without arguments (a normal run); every process is stopped at the end."""
    started = []
    workdir = tmp_path / "cwd"
    workdir.mkdir()

    def start(env, name="app"):
        process = Process([str(zev_gc)], env, tmp_path, f"{name}-{len(started)}", cwd=workdir)
        started.append(process)
        return process

    yield start
    for process in started:
        process.stop()


@pytest.fixture
def app_with_status(sandbox, zev_gc):
    """The app started by WebKitWebDriver through run_app.py: yields (status, page), so that
    the test also sees the exit status."""
    status = ExitStatus(sandbox.root)
    service = WebDriverService(sandbox.env(**status.env(zev_gc)), sandbox.root)
    driver = None
    try:
        driver = new_session(service, launched_by_driver(RUN_APP))
        yield status, Page(driver)
    finally:
        if driver is not None:
            quit_quietly(driver)
        service.close()
