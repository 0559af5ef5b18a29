"""The app's memory at the chooser against the floor: the bare window program (one window, one
web view, the same page from the same embedded table, the same renderers), started the same
way on the same display. The private dirty memory of each process tree (the UI process and the
engine's processes below it) is steady to about 1 MiB from one run to the next, and, unlike
PSS, does not move with what else runs on the machine; so a change that makes the app hold more
memory at the chooser shows here. Not a timed test: it waits for the memory to settle."""

import os
from pathlib import Path

import pytest

from harness.app import LOCAL_TITLE, SANITIZED, Process, Sandbox, wait_exit, wait_window
from harness.servers import Reply, json_reply
from harness.xserver import wait_until, xdotool

# The app against the bare window at the chooser, measured: 2 MiB less to 5 MiB more (now and
# then the UI process holds one more frame buffer), steady to 1 MiB otherwise. Freed frame
# buffers kept in the heap after the page had stopped painting made it 26 MiB more.
MARGIN_MIB = 8
# The memory is taken as settled when this many readings in a row, half a second apart, lie
# within SETTLED_MIB of each other; the app gives its heap back a second after painting stops.
READINGS = 6
SETTLED_MIB = 0.5


def tree(pid):
    """pid and every living process below it."""
    children = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    found, pending = [], [pid]
    while pending:
        current = pending.pop()
        found.append(current)
        pending += children.get(current, [])
    return found


def private_dirty_mib(pid):
    total = 0
    for member in tree(pid):
        try:
            for line in Path(f"/proc/{member}/smaps_rollup").read_text().splitlines():
                if line.startswith("Private_Dirty:"):
                    total += int(line.split()[1])
        except OSError:
            continue
    return total / 1024


def settled_private_dirty_mib(process, screen, title=LOCAL_TITLE):
    """The private dirty memory of the process tree once its window shows the page titled
    `title` and the figure has stopped moving."""
    wait_window(screen, process, title, timeout=60)
    readings = []

    def settled():
        readings.append(private_dirty_mib(process.pid))
        last = readings[-READINGS:]
        return len(last) == READINGS and max(last) - min(last) <= SETTLED_MIB
    wait_until(settled, 60, interval=0.5, what="the memory to settle")
    return readings[-1]


def measured(process, screen, title=LOCAL_TITLE):
    try:
        return settled_private_dirty_mib(process, screen, title)
    finally:
        process.stop()
        wait_until(lambda: not screen.windows_named(title), 15, what="the window to close")


@pytest.fixture
def bare_window(tmp_path, xdisplay):
    """Starts the bare window program in a HOME of its own, as fresh as the app's."""
    path = os.environ.get("ZEV_BARE_WINDOW")
    if not path or not Path(path).is_file():
        pytest.fail("ZEV_BARE_WINDOW must name the built zev_bare_window program", pytrace=False)
    box = Sandbox(tmp_path / "bare", xdisplay).create()
    yield lambda *page: Process([path, *page], box.env(), tmp_path, "bare")
    box.remove()


@pytest.mark.skipif(SANITIZED, reason="the sanitizer's shadow memory and quarantine are private "
                    "dirty memory of the app alone")
def test_the_app_holds_little_more_than_the_bare_window_at_the_chooser(
        launch, sandbox, screen, bare_window):
    floor = measured(bare_window(), screen)
    app = measured(launch(sandbox.env()), screen)
    assert app <= floor + MARGIN_MIB, (
        f"the app holds {app:.1f} MiB of private dirty memory at the chooser, the bare window "
        f"{floor:.1f} MiB: more than {MARGIN_MIB} MiB apart")


# At a server's page the app runs one web process more than the bare window, which loads the
# page without a chooser before it: the engine's spare for the next navigation (12 MiB).
SERVER_MARGIN_MIB = MARGIN_MIB + 14
SERVER_TITLE = "Servidor ZEV GC"
SERVER_PAGE = Reply(body=f"<title>{SERVER_TITLE}</title><h1>Tela</h1><input value='Tela'>")


@pytest.mark.skipif(SANITIZED, reason="the sanitizer's shadow memory and quarantine are private "
                    "dirty memory of the app alone")
def test_the_app_holds_little_more_than_the_bare_window_at_a_reopened_server_page(
        launch, sandbox, screen, bare_window, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": SERVER_PAGE})
    # The operator's first start adds the server; the second reopens it, as every later one.
    first = launch(sandbox.env())
    window = wait_window(screen, first, LOCAL_TITLE)
    keys = {"DISPLAY": screen.display_name}
    xdotool(keys, "windowfocus", "--sync", str(window))
    xdotool(keys, "type", "--delay", "30", server.base)
    xdotool(keys, "key", "Return")
    screen.delete(wait_window(screen, first, SERVER_TITLE))
    assert wait_exit(first, 15) == 0, first.stderr()

    floor = measured(bare_window(server.base + "/"), screen, SERVER_TITLE)
    app = measured(launch(sandbox.env()), screen, SERVER_TITLE)
    assert app <= floor + SERVER_MARGIN_MIB, (
        f"the app holds {app:.1f} MiB of private dirty memory at a server's page, the bare "
        f"window {floor:.1f} MiB: more than {SERVER_MARGIN_MIB} MiB apart")
