"""A web process that ends abnormally: the window shows its own page, reloads the last address
once by itself, and waits for the operator when the new process ends again soon. Killing the
web process also ends a WebDriver session, so the app runs without one and the test watches
from outside: the window titles and the requests that the server receives."""

import os
import signal
import time

import pytest
from pathlib import Path
from urllib.parse import parse_qs, urlsplit

from harness.app import LOCAL_TITLE, wait_window
from harness.chooser import screenshots_folder
from harness.servers import Reply, json_reply
from harness.xserver import screenshot, wait_until, xdotool

CRASH_TITLE = "ZEV — A tela parou de responder"
SERVER_TITLE = "Tela do servidor"
# The page reports what the bridge answered and opens its pop-up with a fresh query each time.
# It opens it a while after loading: the pop-up reloads itself after the same crash, and a
# page's navigation of it that comes in the middle of that reload can be lost.
SERVER_PAGE = f"""<title>{SERVER_TITLE}</title><script>
window.zev.invoke('produto').then(() => fetch('/relato?ponte=aceita'),
                                  (e) => fetch('/relato?ponte=' + encodeURIComponent(String(e))));
setTimeout(() => window.open('/popup.html?n=' + Date.now() + Math.random(), 'painel'), 3000);
</script>"""


def processes():
    """(pid, parent pid, name) of every process, from /proc."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        found.append((int(entry.name), int(stat[stat.rindex(")") + 2:].split()[1]), name))
    return found


def web_processes(app_pid):
    """The pids of the app's web processes: descendants (the sandbox sits between)."""
    table = processes()
    tree = {app_pid}
    for _ in range(10):
        tree |= {pid for pid, ppid, _ in table if ppid in tree}
    return [pid for pid, _, name in table
            if pid in tree and pid != app_pid and name.startswith("WebKitWebProces")]


def settled_web_processes(app_pid):
    """The web processes once no new one has started for a while: the engine aborts the app
    when a web process dies while it is still being launched."""
    seen = []

    def unchanged():
        current = sorted(web_processes(app_pid))
        seen.append(current)
        return len(seen) > 1 and current and seen[-2] == current and current
    return wait_until(unchanged, 30, interval=1.5, what="the web processes to settle")


def kill_web_processes(app_pid):
    pids = settled_web_processes(app_pid)
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    wait_until(lambda: not set(pids) & set(web_processes(app_pid)), 10,
               what="the web processes to end")


def popup_openings(server):
    return {parse_qs(urlsplit(p).query).get("n", [""])[0]
            for p in server.paths() if p.startswith("/popup.html")}


def test_a_killed_web_process_is_reloaded_once_then_waits(launch, sandbox, screen, servers,
                                                           title_watcher):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=SERVER_PAGE),
                          "/popup.html": Reply(body="<title>Painel</title>"),
                          "/relato": Reply(body="")})
    app = launch(sandbox.env())
    chooser = wait_window(screen, app, LOCAL_TITLE)
    env = {"DISPLAY": screen.display_name}
    xdotool(env, "windowfocus", "--sync", str(chooser))
    xdotool(env, "type", "--delay", "40", server.base)
    xdotool(env, "key", "Return")
    main = wait_window(screen, app, SERVER_TITLE)
    wait_window(screen, app, "Painel")
    wait_until(lambda: len(popup_openings(server)) == 1, 10, what="the pop-up")
    loads = server.paths().count("/")

    kill_web_processes(app.pid)
    wait_until(lambda: CRASH_TITLE in title_watcher.names(main), 20, what="the crash page")
    wait_until(lambda: screen.name(main) == SERVER_TITLE and server.paths().count("/") > loads,
               30, what="the automatic reload")
    assert app.running()
    # The reloaded page has its bridge (a server page is refused, with the bare text) and its
    # new-window routing.
    wait_until(lambda: len(popup_openings(server)) >= 2, 20, what="the reloaded page's pop-up")
    reports = [p for p in server.paths() if p.startswith("/relato")]
    assert len(reports) >= 2 and len(set(reports)) == 1 and "aceita" not in reports[0]

    loads = server.paths().count("/")
    kill_web_processes(app.pid)
    wait_until(lambda: screen.name(main) == CRASH_TITLE, 20, what="the second crash page")
    # The page would have gone back after 2 s: it waits for the operator instead.
    time.sleep(8)
    assert screen.name(main) == CRASH_TITLE
    assert server.paths().count("/") == loads
    screenshot(screen.display_name, main, screenshots_folder() / "tela-parou-de-responder.png")

    # The operator reloads from the menu: the server's page comes back.
    xdotool(env, "windowfocus", "--sync", str(main))
    xdotool(env, "key", "ctrl+r")
    wait_until(lambda: screen.name(main) == SERVER_TITLE, 30, what="the reload by the operator")
