"""The process from outside: how it ends, what a second start does, what it writes."""

import signal

import pytest

from harness.app import LOCAL_PAGE, LOCAL_TITLE, NO_BUS, wait_exit, wait_window
from harness.servers import Reply
from harness.xserver import wait_until

EXIT_WAIT = 15


def wait_main_window(screen, process):
    return wait_window(screen, process, LOCAL_TITLE)


def test_closing_the_only_window_ends_with_status_0(launch, sandbox, screen):
    app = launch(sandbox.env())
    window = wait_main_window(screen, app)
    assert screen.toplevels() == [window]
    screen.delete(window)
    assert wait_exit(app, EXIT_WAIT) == 0


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGINT], ids=["SIGTERM", "SIGINT"])
def test_termination_signals_end_with_status_0(launch, sandbox, screen, signum):
    app = launch(sandbox.env())
    wait_main_window(screen, app)
    app.signal(signum)
    assert wait_exit(app, EXIT_WAIT) == 0


def test_window_close_from_the_page_ends_with_status_0(app_with_status):
    status, page = app_with_status
    page.go(LOCAL_PAGE)
    # In a task of its own, so that the script's result has reached the driver before the
    # window goes.
    page.script("setTimeout(() => window.close(), 0)")
    assert status.wait(EXIT_WAIT) == 0


def test_the_process_lives_while_any_window_remains(app_with_status, screen, servers):
    status, page = app_with_status
    server = servers.http({"/segunda.html": Reply(body="<title>Segunda janela</title>")})
    page.go(LOCAL_PAGE)
    page.script("window.open(arguments[0])", server.url("/segunda.html"))
    page.wait_handles(2)
    main = wait_until(lambda: screen.windows_named(LOCAL_TITLE), 10, what="the main window")[0]
    second = wait_until(lambda: screen.windows_named("Segunda janela"), 10,
                        what="the second window")[0]

    screen.delete(main)
    wait_until(lambda: screen.toplevels() == [second], 10, what="the main window to close")
    assert status.wait(2) is None, "the app ended with a window still open"

    screen.delete(second)
    assert status.wait(EXIT_WAIT) == 0


def test_second_start_on_the_same_bus_raises_the_running_window(launch, sandbox, screen,
                                                                session_bus):
    env = sandbox.env(bus=session_bus)
    first = launch(env, "first")
    window = wait_main_window(screen, first)
    cover = screen.cover_window()
    try:
        assert screen.toplevels()[-1] == cover and screen.focused() == cover

        second = launch(env, "second")
        assert wait_exit(second, EXIT_WAIT) == 0, second.stderr()

        wait_until(lambda: screen.toplevels()[-1] == window, 5,
                   what="the main window to come to the front")
        assert screen.windows_named(LOCAL_TITLE) == [window]
        assert sorted(screen.toplevels()) == sorted([window, cover])
        assert first.running()
    finally:
        screen.destroy(cover)


def test_without_a_session_bus_every_start_is_independent(launch, sandbox, screen):
    env = sandbox.env(bus=NO_BUS)
    first = launch(env, "first")
    wait_main_window(screen, first)
    second = launch(env, "second")
    wait_until(lambda: len(screen.windows_named(LOCAL_TITLE)) == 2, 20,
               what="the second start's own window")
    assert first.running() and second.running()


# Caches that the system's libraries keep for any program using them; the app does not
# choose to write them. The spell checker's library opens the user's own word lists, shared by
# every program that checks spelling, and creates them empty.
LIBRARY_CACHES = {".cache/gstreamer-1.0", ".cache/mesa_shader_cache", ".cache/fontconfig",
                  ".config/enchant"}


def test_nothing_is_written_outside_the_profile_folders(launch, sandbox, screen, tmp_path):
    app = launch(sandbox.env())
    window = wait_main_window(screen, app)
    screen.delete(window)
    assert wait_exit(app, EXIT_WAIT) == 0

    allowed = {sandbox.data_home / "com.orvanto.gc", sandbox.cache_home / "com.orvanto.gc"}
    allowed |= {sandbox.home / c for c in LIBRARY_CACHES}
    strays = []
    for path in sandbox.home.rglob("*"):
        inside = any(path == a or a in path.parents for a in allowed)
        ancestor = path.is_dir() and any(path in a.parents for a in allowed)
        if not inside and not ancestor:
            strays.append(str(path.relative_to(sandbox.home)))
    assert strays == []
    assert list((tmp_path / "cwd").iterdir()) == []
