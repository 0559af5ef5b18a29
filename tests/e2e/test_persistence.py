"""Saved servers across real restarts: the app runs without automation (whose storage is
ephemeral), the operator types with real keys, and the tests watch from outside: the window
title and the requests that the servers receive."""

import signal
import subprocess
import sys
from pathlib import Path

import pytest

from harness.app import LOCAL_TITLE, free_port, port_open, wait_exit, wait_window
from harness.servers import PAPEL_PATH, Reply, json_reply
from harness.xserver import die_with_parent, wait_until, xdotool

EXIT_WAIT = 15
REPO = Path(__file__).resolve().parents[2]
DEMO = REPO / "tools" / "demo" / "zev_demo.py"
LAST_SERVER = REPO / "scripts" / "last-server"
DEMO_TITLE = "ZEV GC — servidor de demonstração"


@pytest.fixture
def demo():
    """The bundled demo server on a free loopback port."""
    port = free_port()
    proc = subprocess.Popen([sys.executable, str(DEMO), "--port", str(port)],
                            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    try:
        wait_until(lambda: port_open(port) or proc.poll() is not None, 10, what="the demo server")
        assert proc.poll() is None, "the demo server did not start"
        yield port
    finally:
        proc.terminate()
        proc.wait(5)


def type_address(screen, window, address):
    """Types into the chooser's address field (focused when the page loads) and presses
    Enter, as the operator does."""
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "type", "--delay", "40", address)
    xdotool(env, "key", "Return")


def quit_app(screen, app, how, window):
    if how == "close":
        screen.delete(window)
    else:
        app.signal(how)
    assert wait_exit(app, EXIT_WAIT) == 0, app.stderr()


def test_the_server_added_with_real_keys_reopens_at_every_start(launch, sandbox, screen, demo):
    app = launch(sandbox.env())
    type_address(screen, wait_window(screen, app, LOCAL_TITLE), f"127.0.0.1:{demo}")
    window = wait_window(screen, app, DEMO_TITLE)
    quit_app(screen, app, "close", window)

    for how in (signal.SIGTERM, signal.SIGINT, "close"):
        app = launch(sandbox.env())
        window = wait_window(screen, app, DEMO_TITLE)
        quit_app(screen, app, how, window)


def test_ending_the_app_during_a_probe_loses_nothing(launch, sandbox, screen, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body="<title>Servidor A</title>")})
    app = launch(sandbox.env())
    type_address(screen, wait_window(screen, app, LOCAL_TITLE), server.base)
    window = wait_window(screen, app, "Servidor A")
    quit_app(screen, app, signal.SIGTERM, window)

    # Ended while the reopening probes the last server.
    server.set_route(PAPEL_PATH, Reply(200, "application/json", '{"papel": "gc"}', delay=2.8))
    app = launch(sandbox.env())
    window = wait_window(screen, app, LOCAL_TITLE)
    wait_until(lambda: server.paths().count(PAPEL_PATH) == 3, 10, what="the reopening's probe")
    quit_app(screen, app, signal.SIGTERM, window)

    # The last server fails its reopening; the operator adds another one and the app is
    # ended while that one is being checked.
    server.set_route(PAPEL_PATH, Reply(body="<title>manutenção</title>"))
    slow = servers.zev(Reply(200, "application/json", '{"papel": "gc"}', delay=2.8))
    app = launch(sandbox.env())
    window = wait_window(screen, app, LOCAL_TITLE)
    wait_until(lambda: server.paths().count(PAPEL_PATH) == 4, 10, what="the reopening's probe")
    # The form comes back once the page has the failed answer; keys typed before that are
    # lost, and the operator types the address again.
    env = {"DISPLAY": screen.display_name}
    for _ in range(3):
        xdotool(env, "windowfocus", "--sync", str(window))
        xdotool(env, "key", "ctrl+a")  # what an earlier try left in the field is typed over
        type_address(screen, window, slow.base)
        try:
            wait_until(lambda: slow.paths(), 5, what="the new server's probe")
            break
        except AssertionError:
            continue
    assert slow.paths() == [PAPEL_PATH]
    quit_app(screen, app, signal.SIGTERM, window)

    server.set_route(PAPEL_PATH, json_reply({"papel": "gc"}))
    app = launch(sandbox.env())
    window = wait_window(screen, app, "Servidor A")
    assert server.paths().count("/") == 2
    quit_app(screen, app, "close", window)


def last_server(env):
    """What scripts/run learns of the server that the app reopens at its next start."""
    done = subprocess.run([str(LAST_SERVER)], env=env, capture_output=True, text=True, timeout=30)
    assert done.returncode == 0 and done.stderr == "", done
    return done.stdout.strip()


def test_the_run_script_knows_the_server_that_the_app_reopens(launch, sandbox, screen, demo):
    env = sandbox.env()
    assert last_server(env) == ""
    app = launch(env)
    type_address(screen, wait_window(screen, app, LOCAL_TITLE), f"127.0.0.1:{demo}")
    quit_app(screen, app, "close", wait_window(screen, app, DEMO_TITLE))
    assert last_server(env) == f"http://127.0.0.1:{demo}"

    # A start keeps a copy of the storage, which the next start puts back when the engine's
    # database has gone.
    app = launch(env)
    quit_app(screen, app, signal.SIGTERM, wait_window(screen, app, DEMO_TITLE))
    databases = list(sandbox.data_home.glob("com.orvanto.gc/storage/*/*/LocalStorage/*"))
    assert databases
    for database in databases:
        database.unlink()
    assert last_server(env) == f"http://127.0.0.1:{demo}"
