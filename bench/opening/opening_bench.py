#!/usr/bin/python3
"""From the add button to the server's page loaded, beside a direct navigation to that page.

zev-gc runs under WebKitWebDriver in automation mode against a loopback ZEV server. Each round
does, in alternating order:

- adding: on the chooser (?escolher=1) the address is filled in and the form submitted, as the
  add button does; the page probes the server, stores it, shows the opening screen, probes it
  again and navigates to base + "/";
- probed: the chooser's script makes the same two probes through the bridge, one after the
  other, then navigates to base + "/" (what any chooser must do at least);
- direct: the same window navigates from the chooser straight to base + "/".

The first ratio is the whole flow against the bare navigation; the second, against the probed
one, is what the page's own work (drawing the opening screen, storing the server) adds.

The time runs from the moment the chooser's script submits (or navigates) to the server page's
load event, both read from the pages' own clocks (performance.timeOrigin + performance.now()).
"""

import argparse
import http.server
import json
import os
import statistics
import sys
import threading
import time

from selenium.common.exceptions import WebDriverException

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import benchenv  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHOOSER = "zev://localhost/index.html?escolher=1"

SERVER_PAGE = b"""<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<title>Servidor</title></head><body><h1>Servidor ZEV GC</h1>
<script>addEventListener("load", () => {
  window.carregada = performance.timeOrigin + performance.now(); });</script></body></html>"""

ADD = """
const el = document.getElementById('endereco');
el.value = arguments[0];
el.dispatchEvent(new Event('input', {bubbles: true}));
const t = performance.timeOrigin + performance.now();
document.getElementById('novo').requestSubmit();
return t;
"""
PROBED = """
const t = performance.timeOrigin + performance.now();
const probe = () => window.zev.invoke('testar_servidor', {endereco: arguments[0]});
probe().then(probe).then(() => { location.href = arguments[0] + '/'; });
return t;
"""
DIRECT = """
const t = performance.timeOrigin + performance.now();
location.href = arguments[0] + '/';
return t;
"""


SCRIPTS = {"adding": ADD, "probed": PROBED, "direct": DIRECT}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        if self.path == "/api/papel":
            body, kind = json.dumps({"papel": "gc"}).encode(), "application/json"
        else:
            body, kind = SERVER_PAGE, "text/html; charset=utf-8"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def script(driver, source, *args):
    """Runs a script, retrying while the window is between two documents."""
    deadline = time.monotonic() + 10
    while True:
        try:
            return driver.execute_script(source, *args)
        except WebDriverException:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.01)


def wait_loaded(driver, base):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        loaded = script(driver, "return location.href === arguments[0] && window.carregada"
                                " || null", base + "/")
        if loaded:
            return loaded
        time.sleep(0.005)
    raise RuntimeError("the server page did not load within 10 s")


def load_chooser(driver):
    driver.get(CHOOSER)
    deadline = time.monotonic() + 10
    while not script(driver, "return document.body.className === 'gc'"):
        if time.monotonic() > deadline:
            raise RuntimeError("the chooser did not learn its role")
        time.sleep(0.01)


def one(driver, base, how):
    load_chooser(driver)
    started = script(driver, SCRIPTS[how], base)
    return wait_loaded(driver, base) - started


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app", default=os.path.join(REPO, "build", "app", "zev-gc"))
    parser.add_argument("--runs", type=int, default=20, help="rounds (default 20)")
    parser.add_argument("--target", type=float, default=1.05, help="ratio")
    args = parser.parse_args()
    if not os.access(args.app, os.X_OK):
        parser.error(f"not an executable: {args.app} (build it, or pass --app)")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"
    times = {how: [] for how in SCRIPTS}
    with benchenv.Xvfb() as xvfb, benchenv.PrivateHome(xvfb.display) as home:
        process, driver = benchenv.start_driver(home.env(), os.path.abspath(args.app))
        try:
            for how in SCRIPTS:  # warm-up, not counted
                one(driver, base, how)
            order = list(SCRIPTS)
            for number in range(args.runs):
                for how in order[number % 3:] + order[:number % 3]:
                    times[how].append(one(driver, base, how))
        finally:
            benchenv.stop_driver(process, driver)
            server.shutdown()

    print()
    for how, values in times.items():
        print(f"{how:7s} median {statistics.median(values):6.1f} ms   min {min(values):6.1f}"
              f"   max {max(values):6.1f}   ({len(values)} runs)")
    median = {how: statistics.median(values) for how, values in times.items()}
    ratio = median["adding"] / median["direct"]
    met = ratio <= args.target
    print(f"adding / direct: {ratio:.3f}x   target <= {args.target:.2f}x: "
          f"{'met' if met else 'MISSED'}")
    print(f"adding / probed: {median['adding'] / median['probed']:.3f}x"
          f"   (the page's own work: {median['adding'] - median['probed']:+.1f} ms)")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
