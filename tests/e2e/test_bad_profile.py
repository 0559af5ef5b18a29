"""Local inputs that the app cannot use. A profile or XDG folder that is a file or cannot be
written, or a folder of saved servers without room, ends the start with status 101 and a
message on standard error, before any window (the engine used to end the app with SIGTRAP); a
cache on a small or full disk is used as far as it goes; a zoom file that is not a small
regular file is ignored, and replaced on the next zoom change."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from harness.app import APP_ID, LOCAL_TITLE, wait_exit, wait_window
from harness.xserver import wait_until, xdotool

EXIT_WAIT = 15
FAILURE = "o aplicativo ZEV não abriu: "
ROOT_ONLY = pytest.mark.skipif(os.geteuid() != 0, reason="mount namespaces of our own need root")


def plain_file(path):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("não é uma pasta\n")


def in_namespace(setup, folder):
    """A command prefix that starts the app in a mount namespace of its own, after a shell
    setup that gets the folder as $1."""
    return ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
            setup + '\nexec "$0"', "%APP%", str(folder)]


READ_ONLY = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"'
SMALL = 'mount -t tmpfs -o size=4m zev-small "$1" || exit 1'
FULL = SMALL.replace("4m", "12m") + '\ndd if=/dev/zero of="$1/enchimento" bs=64k 2>/dev/null'


def data_home_is_a_file(box):
    plain_file(box.data_home)
    return None, f"{box.data_home} é um arquivo, não uma pasta"


def cache_home_is_a_file(box):
    plain_file(box.cache_home)
    return None, f"{box.cache_home} é um arquivo, não uma pasta"


def config_home_is_a_file(box):
    plain_file(box.home / ".config")
    return None, f"{box.home / '.config'} é um arquivo, não uma pasta"


def data_profile_is_a_file(box):
    plain_file(box.data_home / APP_ID)
    return None, f"{box.data_home / APP_ID} é um arquivo, não uma pasta"


def cache_profile_is_a_file(box):
    plain_file(box.cache_home / APP_ID)
    return None, f"{box.cache_home / APP_ID} é um arquivo, não uma pasta"


def data_profile_is_read_only(box):
    folder = box.data_home / APP_ID
    folder.mkdir(parents=True)
    return (in_namespace(READ_ONLY, folder),
            f"não é possível gravar na pasta {folder} (sistema de arquivos somente leitura)")


def cache_home_is_read_only(box):
    box.cache_home.mkdir(parents=True)
    return (in_namespace(READ_ONLY, box.cache_home),
            f"não é possível gravar na pasta {box.cache_home} "
            "(sistema de arquivos somente leitura)")


def data_disk_is_full(box):
    box.data_home.mkdir(parents=True)
    return (in_namespace(FULL, box.data_home),
            f"não há espaço livre no disco da pasta {box.data_home / APP_ID} (restam 0 KiB; "
            "são precisos 8 MiB)")


CASES = [
    data_home_is_a_file,
    cache_home_is_a_file,
    config_home_is_a_file,
    data_profile_is_a_file,
    cache_profile_is_a_file,
    pytest.param(data_profile_is_read_only, marks=ROOT_ONLY),
    pytest.param(cache_home_is_read_only, marks=ROOT_ONLY),
    pytest.param(data_disk_is_full, marks=ROOT_ONLY),
]


@ROOT_ONLY
@pytest.mark.parametrize("disk", [SMALL, FULL], ids=["small", "full"])
def test_a_small_or_full_cache_disk_does_not_stop_the_start(disk, sandbox, zev_gc, screen):
    # Only the folder of the saved servers needs room; the cache takes what its disk has.
    sandbox.cache_home.mkdir(parents=True)
    prefix = [str(zev_gc) if part == "%APP%" else part
              for part in in_namespace(disk, sandbox.cache_home)]
    process = subprocess.Popen(prefix, env=sandbox.env(), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        wait_until(lambda: process.poll() is None and screen.windows_named(LOCAL_TITLE)
                   or process.poll() is not None, 30, what="the chooser's window")
        assert process.poll() is None, process.stderr.read()
        assert screen.windows_named(LOCAL_TITLE)
    finally:
        process.terminate()
        process.wait(15)


@pytest.mark.parametrize("make", CASES)
def test_a_folder_the_app_cannot_use_ends_the_start_with_a_message(make, sandbox, zev_gc, screen,
                                                                   tmp_path):
    prefix, text = make(sandbox)
    command = [str(zev_gc) if part == "%APP%" else part for part in prefix] if prefix else [
        str(zev_gc)]
    before = set(screen.toplevels())
    result = subprocess.run(command, env=sandbox.env(), capture_output=True, text=True,
                            timeout=EXIT_WAIT, stdin=subprocess.DEVNULL)
    assert result.returncode == 101, result.stderr
    assert result.stderr.splitlines()[0] == FAILURE + text
    assert set(screen.toplevels()) == before




def test_a_profile_folder_the_user_may_not_write_ends_the_start_with_a_message(zev_gc):
    # Permissions do not stop root: as root the app runs as nobody, in folders that nobody may
    # enter; it stops before it needs a display.
    as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
    root = Path(tempfile.mkdtemp(prefix="zev-perm-"))
    profile = root / "share" / APP_ID
    try:
        root.chmod(0o755)
        profile.mkdir(parents=True, mode=0o755)
        profile.chmod(0o555)
        env = {k: v for k, v in os.environ.items()
               if k in ("PATH", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
        env.update(HOME=str(root), XDG_DATA_HOME=str(root / "share"),
                   XDG_CACHE_HOME=str(root / "cache"), XDG_CONFIG_HOME=str(root / "config"))
        result = subprocess.run((as_user if os.geteuid() == 0 else []) + [str(zev_gc)], env=env,
                                capture_output=True, text=True, timeout=EXIT_WAIT,
                                stdin=subprocess.DEVNULL)
        assert result.returncode == 101, result.stderr
        assert result.stderr.splitlines()[0] == (
            f"{FAILURE}não é possível gravar na pasta {profile} (sem permissão)")
    finally:
        profile.chmod(0o755)
        shutil.rmtree(root)

def peak_memory_mib(process):
    for line in open(f"/proc/{process.pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) // 1024
    raise AssertionError("no VmHWM")


def first_window(launch, sandbox, screen):
    """Starts the app; its window on the chooser, and its peak memory by then."""
    app = launch(sandbox.env())
    window = wait_window(screen, app, LOCAL_TITLE)
    return app, window, peak_memory_mib(app)


def make_fifo(path):
    os.mkfifo(path)  # no writer: opening it for reading would block


def make_sparse_file(path):
    with open(path, "wb") as out:
        out.truncate(200 << 20)


@pytest.mark.parametrize("make", [make_fifo, make_sparse_file])
def test_a_zoom_file_that_is_not_a_small_file_is_ignored_and_replaced(make, launch, sandbox,
                                                                      screen):
    app, window, normal_peak = first_window(launch, sandbox, screen)
    screen.delete(window)
    assert wait_exit(app, EXIT_WAIT) == 0

    zoom = sandbox.data_home / APP_ID / "zoom"
    make(zoom)
    app, window, peak = first_window(launch, sandbox, screen)
    # Reading the whole file took about 100 MiB more.
    assert peak < normal_peak + 50, f"{peak} MiB at start, {normal_peak} MiB without the file"
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(window))
    xdotool(env, "key", "ctrl+plus")
    wait_until(lambda: zoom.is_file() and zoom.stat().st_size < 100, 10,
               what="the zoom file to be written")
    assert zoom.read_text() == "1.1 zev://localhost\n"
    screen.delete(window)
    assert wait_exit(app, EXIT_WAIT) == 0
