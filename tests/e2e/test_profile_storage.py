"""The saved servers survive a profile whose disk is full or whose storage the engine cannot
read. Normal runs (automation's storage is ephemeral), real keys, and observation from outside:
the window title, the requests the server receives, and the storage database read back after
the app has ended."""

import contextlib
import json
import os
import shutil
import sqlite3
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from harness.app import APP_ID, LOCAL_TITLE, Process, wait_exit, wait_window
from harness.servers import Reply, json_reply
from harness.xserver import die_with_parent, wait_until, xdotool

EXIT_WAIT = 15
FULL_DISK = "o aplicativo ZEV não abriu: não há espaço livre no disco da pasta"

ROOT_ONLY = pytest.mark.skipif(os.geteuid() != 0, reason="mount namespaces of our own need root")


class SmallDisk:
    """A small tmpfs over the sandbox's data folder, inside a mount namespace of its own that a
    holder process keeps alive; the app starts inside it, the test reaches it through the
    holder's /proc root."""

    SIZE_MIB = 24

    def __init__(self, mount_point):
        self.mount_point = mount_point
        mount_point.mkdir(parents=True, exist_ok=True)
        self._holder = subprocess.Popen(
            ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
             f'mount -t tmpfs -o size={self.SIZE_MIB}m zev-small "$0" && echo ready '
             "&& exec sleep 600", str(mount_point)],
            stdout=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
        assert self._holder.stdout.readline().strip() == "ready", "the tmpfs was not mounted"

    def path(self, *parts):
        """A path on the small disk, as the test process reaches it."""
        inside = self.mount_point.joinpath(*parts)
        return type(self.mount_point)(f"/proc/{self._holder.pid}/root{inside}")

    def command(self, binary):
        return ["nsenter", f"--target={self._holder.pid}", "--mount", "--", str(binary)]

    def fill(self):
        with open(self.path("enchimento"), "wb", buffering=0) as out:
            try:
                while True:
                    out.write(b"\xff" * (1 << 20))
            except OSError:
                pass

    def empty(self):
        self.path("enchimento").unlink()

    def close(self):
        self._holder.kill()
        self._holder.wait(5)


@pytest.fixture
def small_disk(sandbox):
    disk = SmallDisk(sandbox.data_home)
    yield disk
    disk.close()


@pytest.fixture
def start(zev_gc, tmp_path):
    """Starts zev-gc without arguments, directly or inside the small disk's namespace."""
    started = []

    def run(env, disk=None):
        command = disk.command(zev_gc) if disk else [str(zev_gc)]
        process = Process(command, env, tmp_path, f"app-{len(started)}")
        started.append(process)
        return process

    yield run
    for process in started:
        process.stop()


def local_storage(data_home):
    """The engine's local-storage database of the chooser's origin under the data folder."""
    found = list((data_home / APP_ID / "storage").glob("*/*/LocalStorage/localstorage.sqlite3"))
    return found[0] if len(found) == 1 else None


def stored_items(database):
    """The page's items of the database, read from a copy (with its write-ahead log, if any);
    without the lineage mark that the app gives a database it copies."""
    if database is None or not database.exists():
        return {}
    with tempfile.TemporaryDirectory() as folder:
        copy = Path(folder) / database.name
        for suffix in ("", "-wal"):
            source = database.with_name(database.name + suffix)
            if source.exists():
                shutil.copyfile(source, copy.with_name(copy.name + suffix))
        with contextlib.closing(sqlite3.connect(copy)) as db:
            return dict(db.execute("SELECT key, value FROM ItemTable "
                                   "WHERE key != 'zev-linhagem'"))


def add_server(screen, app, server):
    window = wait_window(screen, app, LOCAL_TITLE)
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "type", "--delay", "40", server.base)
    xdotool(env, "key", "Return")
    return wait_window(screen, app, "Servidor A")


def close(screen, app, window):
    screen.delete(window)
    assert wait_exit(app, EXIT_WAIT) == 0, app.stderr()


@pytest.fixture
def server(servers):
    return servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body="<title>Servidor A</title>")})


@ROOT_ONLY
def test_a_start_on_a_full_disk_is_refused_and_loses_no_saved_server(
        start, sandbox, screen, server, small_disk):
    env = sandbox.env()
    app = start(env, small_disk)
    close(screen, app, add_server(screen, app, server))
    saved = stored_items(local_storage(small_disk.path()))
    assert set(saved) == {"zev-servidores", "zev-ultimo"}

    # Started here, the engine could not open the storage: the page found no server, and when
    # the app closed, the engine deleted the database that it took for empty.
    small_disk.fill()
    app = start(env, small_disk)
    assert wait_exit(app, EXIT_WAIT) == 101
    assert app.stderr().startswith(FULL_DISK), app.stderr()
    small_disk.empty()

    app = start(env, small_disk)
    window = wait_window(screen, app, "Servidor A")
    assert server.paths().count("/") == 2
    close(screen, app, window)
    assert stored_items(local_storage(small_disk.path())) == saved


def lose_database(database):
    database.unlink()


def empty_database(database):
    with contextlib.closing(sqlite3.connect(database)) as db:
        db.execute("DELETE FROM ItemTable")
        db.commit()


def spoil_database(database):
    database.write_bytes(b"\xde\xad" * 6000)  # the engine deletes what is not a database


@pytest.mark.parametrize("lose", [lose_database, empty_database, spoil_database])
def test_a_storage_the_engine_lost_is_restored_from_the_last_good_copy(lose, start, sandbox,
                                                                        screen, server):
    env = sandbox.env()
    app = start(env)
    close(screen, app, add_server(screen, app, server))
    app = start(env)  # reopens the server; the storage is copied before the engine opens it
    close(screen, app, wait_window(screen, app, "Servidor A"))
    database = local_storage(sandbox.data_home)
    saved = stored_items(database)

    lose(database)
    app = start(env)
    close(screen, app, wait_window(screen, app, "Servidor A"))
    assert server.paths().count("/") == 3
    assert stored_items(local_storage(sandbox.data_home)) == saved


def engine_files(data_home, pattern):
    return list((data_home / APP_ID / "storage").glob(pattern))


def empty_salt(data_home):
    (data_home / APP_ID / "storage" / "salt").write_bytes(b"")


def empty_origin_records(data_home):
    for record in engine_files(data_home, "*/*/origin"):
        record.write_bytes(b"")


def empty_salt_and_lose_the_folders(data_home):
    """What a file-system check left: the salt emptied, the origins' folders gone."""
    empty_salt(data_home)
    for folder in engine_files(data_home, "*/"):
        shutil.rmtree(folder)


@pytest.mark.parametrize("lose", [empty_salt, empty_origin_records,
                                  empty_salt_and_lose_the_folders])
def test_saved_servers_survive_the_engine_losing_its_own_files(lose, start, sandbox, screen,
                                                                server):
    env = sandbox.env()
    app = start(env)
    close(screen, app, add_server(screen, app, server))
    app = start(env)  # the storage is copied before the engine opens it
    close(screen, app, wait_window(screen, app, "Servidor A"))

    lose(sandbox.data_home)
    for reopened in (3, 4):  # the engine reads the restored storage, then keeps it
        app = start(env)
        close(screen, app, wait_window(screen, app, "Servidor A"))
        assert server.paths().count("/") == reopened


def utf16(text):
    return text.encode("utf-16-le")


def servers_in(data_home):
    listed = stored_items(local_storage(data_home))["zev-servidores"]
    return [s["base"] for s in json.loads(listed.decode("utf-16-le"))]


def write_list(db, bases, last):
    records = ",".join(f'{{"base":"{b}","papel":"gc","apelido":""}}' for b in bases)
    db.executemany("INSERT INTO ItemTable VALUES (?, ?)", [
        ("zev-servidores", utf16(f"[{records}]")), ("zev-ultimo", utf16(last))])
    db.commit()


def lose_all_but(database, base):
    """What the page wrote after the engine had started on a new, empty storage: one server."""
    shutil.rmtree(database.parent)
    database.parent.mkdir()
    with contextlib.closing(sqlite3.connect(database)) as db:
        db.execute("CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, "
                   "value BLOB NOT NULL ON CONFLICT FAIL)")
        write_list(db, [base], base)


def two_servers_copied(start, sandbox, screen, server, other):
    """A and B saved, A opened last, and the storage copied."""
    env = sandbox.env()
    app = start(env)
    close(screen, app, add_server(screen, app, server))
    database = local_storage(sandbox.data_home)
    with contextlib.closing(sqlite3.connect(database)) as db:
        write_list(db, [server.base, other.base], server.base)
    app = start(env)  # the storage is copied before the engine opens it
    close(screen, app, wait_window(screen, app, "Servidor A"))


@pytest.fixture
def other(servers):
    return servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body="<title>Servidor B</title>")})


def test_servers_lost_without_the_operator_come_back(start, sandbox, screen, server, other):
    two_servers_copied(start, sandbox, screen, server, other)
    lose_all_but(local_storage(sandbox.data_home), other.base)
    for _ in range(2):  # the list the app settled on stays
        app = start(sandbox.env())
        close(screen, app, wait_window(screen, app, "Servidor B"))
        assert servers_in(sandbox.data_home) == [server.base, other.base]


def test_a_server_the_operator_removed_stays_removed(start, sandbox, screen, server, other):
    two_servers_copied(start, sandbox, screen, server, other)
    env = sandbox.env()
    app = start(env)
    window = wait_window(screen, app, "Servidor A")
    keys = {"DISPLAY": screen.display_name}
    xdotool(keys, "windowfocus", "--sync", str(window))
    xdotool(keys, "key", "ctrl+shift+l")
    wait_until(lambda: screen.name(window) == LOCAL_TITLE, 10, what="the server list")
    time.sleep(0.5)
    # From the address field past the nickname to A's "REMOVER" (the add button is disabled).
    xdotool(keys, "key", "Tab", "Tab", "Return")
    wait_until(lambda: servers_in(sandbox.data_home) == [other.base], 10, what="A removed")
    close(screen, app, window)
    for _ in range(2):  # A, opened last but removed, is not reopened and does not come back
        app = start(env)
        window = wait_window(screen, app, LOCAL_TITLE)
        time.sleep(1)
        assert screen.name(window) == LOCAL_TITLE
        close(screen, app, window)
        assert servers_in(sandbox.data_home) == [other.base]


@ROOT_ONLY
def test_a_server_added_while_the_disk_is_full_is_not_opened_as_if_it_were_saved(
        start, sandbox, screen, server, small_disk):
    env = sandbox.env()
    app = start(env, small_disk)
    window = wait_window(screen, app, LOCAL_TITLE)
    small_disk.fill()
    keys = {"DISPLAY": screen.display_name}
    xdotool(keys, "windowfocus", "--sync", str(window))
    xdotool(keys, "type", "--delay", "40", server.base)
    xdotool(keys, "key", "Return")
    wait_until(lambda: "/api/papel" in server.paths(), 10, what="the probe")
    time.sleep(3)  # the page says that it could not store the server, and stays
    assert screen.name(window) == LOCAL_TITLE and "/" not in server.paths()

    small_disk.empty()  # with room again, the same server is stored and opens
    xdotool(keys, "windowfocus", "--sync", str(window))
    xdotool(keys, "key", "Return")
    close(screen, app, wait_window(screen, app, "Servidor A"))
