"""Quitting right after probes, many times over: the process ends at once with status 0
every time, whether the probe worker is idle, busy with a burst of probes or waiting on a
server that never answers. A worker thread that outlives the run loop races the process's exit
handlers; the race shows only now and then, hence the repetitions."""

import time

import pytest

from harness.app import (LOCAL_PAGE, RUN_APP, ExitStatus, WebDriverService, launched_by_driver,
                         new_session, quit_quietly)
from harness.page import Page
from harness.servers import json_reply
from harness.xserver import wait_until

RUNS = 15  # per way of quitting
# Ending never waits for the probe's 3 s; the bound leaves room for a slow (sanitizer) exit.
PROMPT_EXIT = 2.5

_AFTER_PROBE = """
const [base, done] = arguments;
window.zev.invoke("testar_servidor", {endereco: base}).then(() => done(true), () => done(false));
"""

# In a task of its own, so that the script's result has reached the driver before the window
# goes.
CLOSE_SOON = "setTimeout(() => window.close(), 0)"

_DURING_BURST = """
for (let i = 0; i < 200; i++) window.zev.invoke("testar_servidor", {endereco: arguments[0]});
setTimeout(() => window.close(), arguments[1]);
"""


class Runs:
    """One driver for every run; each session starts the app anew through run_app.py."""

    def __init__(self, sandbox, binary):
        self.status = ExitStatus(sandbox.root)
        self.service = WebDriverService(sandbox.env(**self.status.env(binary)), sandbox.root)

    def start(self):
        self.status.path.unlink(missing_ok=True)
        self.driver = new_session(self.service, launched_by_driver(RUN_APP))
        page = Page(self.driver)
        page.go(LOCAL_PAGE)
        return page

    def ended(self, timeout=15):
        status = self.status.wait(timeout)
        quit_quietly(self.driver)
        return status

    def close(self):
        self.service.close()


@pytest.fixture
def runs(sandbox, zev_gc):
    r = Runs(sandbox, zev_gc)
    yield r
    r.close()


def test_quitting_after_a_probe_ends_with_status_0_every_time(runs, servers):
    server = servers.zev(json_reply({"papel": "gc"}))
    statuses = []
    for _ in range(RUNS):
        page = runs.start()
        assert page.driver.execute_async_script(_AFTER_PROBE, server.base) is True
        page.script(CLOSE_SOON)
        statuses.append(runs.ended())
    assert statuses == [0] * RUNS


def test_quitting_during_a_burst_of_probes_ends_with_status_0_every_time(runs, servers):
    server = servers.zev(json_reply({"papel": "gc"}))
    statuses = []
    for run in range(RUNS):
        page = runs.start()
        page.script(_DURING_BURST, server.base, 10 * run)
        statuses.append(runs.ended())
    assert len(server.requests) > 0, "no probe ran before the quit: the runs proved nothing"
    assert statuses == [0] * RUNS


def test_quitting_while_a_probe_waits_ends_at_once_with_status_0(runs, servers):
    silent = servers.silent()
    results = []
    for _ in range(RUNS):
        page = runs.start()
        before = len(silent.connections)
        page.script("window.zev.invoke('testar_servidor', {endereco: arguments[0]})",
                    silent.base)
        wait_until(lambda: len(silent.connections) > before, 5, what="the probe to connect")
        start = time.monotonic()
        page.script(CLOSE_SOON)
        status = runs.ended()
        results.append((status, time.monotonic() - start))
    assert [status for status, _ in results] == [0] * RUNS
    slowest = max(seconds for _, seconds in results)
    assert slowest < PROMPT_EXIT, f"a quit took {slowest:.1f} s: it waited for the probe"
