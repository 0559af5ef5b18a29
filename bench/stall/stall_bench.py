#!/usr/bin/python3
"""How long the UI process stalls while a probe to a silent server runs.

zev-gc runs under WebKitWebDriver in automation mode. A loopback TCP server accepts and never
answers, so a probe to it lasts its whole time limit (3 s). While the probe runs, a trivial
script call ("return 1") goes through the driver every 10 ms; the longest round trip is the
longest the UI process did not answer. The same figure without a probe is the baseline."""

import argparse
import os
import socket
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import benchenv  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TITLE = "ZEV GC"

START_PROBE = """
window.zevBench = {start: performance.now()};
window.zev.invoke("testar_servidor", {endereco: arguments[0]}).then(
    (value) => { window.zevBench.end = performance.now(); window.zevBench.outcome = value; },
    (error) => { window.zevBench.end = performance.now(); window.zevBench.outcome = String(error); });
return 1;
"""
PROBE_STATE = "return window.zevBench && window.zevBench.end !== undefined" \
              " ? [window.zevBench.end - window.zevBench.start, window.zevBench.outcome] : null;"


class SilentServer:
    """Accepts connections on 127.0.0.1 and never reads or answers them."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.accepted = []
        self.stopping = False
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while not self.stopping:
            try:
                connection, _ = self.listener.accept()
                self.accepted.append(connection)
            except OSError:
                continue

    def close(self):
        self.stopping = True
        self.thread.join(2)
        for connection in self.accepted:
            connection.close()
        self.listener.close()


def wait_for_page(driver, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if driver.title == TITLE and driver.execute_script("return !!(window.zev && "
                                                           "window.zev.invoke)"):
            return
        time.sleep(0.05)
    raise RuntimeError("the chooser page did not load")


def round_trips(driver, seconds, interval, until=None):
    """Round trips of "return 1", one every interval, for seconds (or until until() holds)."""
    times = []
    end = time.monotonic() + seconds
    next_call = time.monotonic()
    while time.monotonic() < end:
        start = time.monotonic()
        driver.execute_script("return 1")
        times.append((time.monotonic() - start) * 1000)
        if until and until():
            break
        next_call += interval
        pause = next_call - time.monotonic()
        if pause > 0:
            time.sleep(pause)
        else:
            next_call = time.monotonic()
    return times


def probe_window(driver, server, seconds, interval):
    """Round trips while one probe to the silent server runs, and the probe's own duration."""
    base = f"http://127.0.0.1:{server.port}"
    driver.execute_script(START_PROBE, base)
    state = {}

    def finished():
        state["result"] = driver.execute_script(PROBE_STATE)
        return state["result"] is not None

    times = round_trips(driver, seconds, interval, until=finished)
    return times, state.get("result")


def describe(times):
    ordered = sorted(times)
    p99 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]
    return (f"max {max(times):7.1f} ms   p99 {p99:6.1f}   median {statistics.median(times):5.1f}"
            f"   ({len(times)} calls)")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app", default=os.path.join(REPO, "build", "app", "zev-gc"))
    parser.add_argument("--rounds", type=int, default=5, help="probe rounds (default 5)")
    parser.add_argument("--interval", type=float, default=0.010, help="seconds between calls")
    parser.add_argument("--target", type=float, default=50.0, help="ms")
    args = parser.parse_args()
    if not os.access(args.app, os.X_OK):
        parser.error(f"not an executable: {args.app} (build it, or pass --app)")

    baseline_max, probe_max, rows = [], [], []
    with benchenv.Xvfb() as xvfb, benchenv.PrivateHome(xvfb.display) as home:
        server = SilentServer()
        process, driver = benchenv.start_driver(home.env(), os.path.abspath(args.app))
        try:
            wait_for_page(driver)
            round_trips(driver, 1.0, args.interval)  # warm-up, not counted
            for number in range(args.rounds):
                idle = round_trips(driver, 3.0, args.interval)
                busy, result = probe_window(driver, server, 6.0, args.interval)
                if result is None:
                    raise RuntimeError("the probe did not settle within 6 s")
                baseline_max.append(max(idle))
                probe_max.append(max(busy))
                rows.append((number + 1, idle, busy, result))
        finally:
            benchenv.stop_driver(process, driver)
            server.close()

    print()
    for number, idle, busy, (duration, outcome) in rows:
        print(f"round {number}: no probe     {describe(idle)}")
        print(f"         during probe {describe(busy)}   probe {duration:.0f} ms: {outcome}")
    print()
    worst = max(probe_max)
    print(f"longest round trip without a probe: {max(baseline_max):.1f} ms "
          f"(median of the rounds' longest {statistics.median(baseline_max):.1f} ms)")
    print(f"longest round trip during a probe:  {worst:.1f} ms "
          f"(median of the rounds' longest {statistics.median(probe_max):.1f} ms)")
    print(f"connections the silent server accepted: {len(server.accepted)}")
    met = worst <= args.target
    print(f"target <= {args.target:.0f} ms during a probe: {'met' if met else 'MISSED'}")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
