#!/usr/bin/python3
"""Pop-up times of zev-gc beside a bare WebKitGTK program.

A loopback server gives an opener page that, round after round, calls window.open for a new
path (a new window) and then for the same path with another query (the window is reused), and
closes the window again. Each target page tells the opener, over a BroadcastChannel, the moment
of its load event; the opener measures from just before its window.open call, which runs when
the benchmark presses Return in the opener (a key of the operator's, as the app's pace asks of
pages that open many windows). The runs of the two programs alternate under one Xvfb; medians
over every round but the first of each run."""

import argparse
import http.server
import json
import os
import queue
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import benchenv  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

OPENER = """<!doctype html><title>abrir</title><script>
const rodadas = Number(new URLSearchParams(location.search).get("rodadas"));
const canal = new BroadcastChannel("bench");
let espera = null;
canal.onmessage = (e) => { if (espera && e.data.chave === espera.chave) espera.pronto(e.data.t); };
const agora = () => performance.timeOrigin + performance.now();
const carregada = (chave) => new Promise((pronto, falha) => {
  espera = {chave, pronto};
  setTimeout(() => falha(new Error("no load of " + chave)), 10000);
});
const pausa = (ms) => new Promise((pronto) => setTimeout(pronto, ms));
// Every opening is the operator's, as in a studio: the benchmark presses Return in this page
// again and again, and each opening waits for the next press (the app's pace lets a page open
// only a few windows without one).
let tecla = null;
addEventListener("keydown", (e) => {
  if (e.key !== "Enter" || !tecla) return;
  const acao = tecla;
  tecla = null;
  acao();
});
const aoTeclar = (acao) => new Promise((pronto) => { tecla = () => pronto(acao()); });
async function medir() {
  const novo = [], reuso = [];
  for (let i = 0; i < rodadas; i++) {
    const k = "p" + i + "x" + Math.random().toString(36).slice(2);
    let t0 = 0;
    const w = await aoTeclar(() => { t0 = agora(); return window.open("/alvo/" + k + "?v=1"); });
    novo.push(await carregada(k + "1") - t0);
    await aoTeclar(() => { t0 = agora(); window.open("/alvo/" + k + "?v=2"); });
    reuso.push(await carregada(k + "2") - t0);
    w.close();
    await pausa(150);
  }
  return {novo, reuso};
}
addEventListener("load", () => setTimeout(() => medir().then(
    (r) => fetch("/resultado", {method: "POST", body: JSON.stringify(r)}),
    (e) => fetch("/resultado", {method: "POST", body: JSON.stringify({erro: String(e)})})), 500));
</script>"""

TARGET = """<!doctype html><title>alvo</title><script>
addEventListener("load", () => new BroadcastChannel("bench").postMessage({
  chave: location.pathname.split("/").pop() + new URLSearchParams(location.search).get("v"),
  t: performance.timeOrigin + performance.now()}));
</script>"""


class Server:
    """The opener and the target pages on 127.0.0.1; results arrive by POST."""

    def __init__(self):
        self.results = queue.Queue()
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                body = (OPENER if self.path.startswith("/abrir") else TARGET).encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", 0))
                owner.results.put(json.loads(self.rfile.read(length)))
                self.send_response(204)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *_):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.httpd.server_port}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def press_until_done(env, server, timeout):
    """Presses Return in the opener's window (focused first: each pop-up takes the focus) every
    quarter of a second until the page posts its result."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            return server.results.get(timeout=0.25)
        except queue.Empty:
            pass
        found = subprocess.run(["xdotool", "search", "--name", "^abrir$"], env=env,
                               capture_output=True, text=True)
        for window in found.stdout.split()[:1]:
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"],
                           env=env, capture_output=True, timeout=10)
    raise RuntimeError("no result from the opener page")


def run_bare(binary, env, url, server, timeout):
    process = subprocess.Popen([binary, url], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        return press_until_done(env, server, timeout)
    finally:
        benchenv.end_tree(process)


def run_app(binary, env, url, server, timeout):
    # The driver only brings the main window to the opener page; the page does the rest.
    process, driver = benchenv.start_driver(env, binary)
    try:
        driver.get(url)
        return press_until_done(env, server, timeout)
    finally:
        benchenv.stop_driver(process, driver)


def describe(values):
    return (f"median {statistics.median(values):7.1f} ms  min {min(values):7.1f}  "
            f"max {max(values):7.1f}  ({len(values)})")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app", default=os.path.join(REPO, "build", "app", "zev-gc"))
    parser.add_argument("--bare", default=os.path.join(REPO, "build", "bench", "popup",
                                                       "zev_bare_popup"))
    parser.add_argument("--runs", type=int, default=3, help="starts of each program")
    parser.add_argument("--rounds", type=int, default=15, help="pop-ups per start")
    parser.add_argument("--target", type=float, default=1.1, help="ratio to the bare program")
    args = parser.parse_args()
    for binary in (args.app, args.bare):
        if not os.access(binary, os.X_OK):
            parser.error(f"not an executable: {binary} (build it, or pass --app/--bare)")

    contenders = {"bare WebKitGTK": (run_bare, args.bare), "zev-gc": (run_app, args.app)}
    samples = {name: {"novo": [], "reuso": []} for name in contenders}
    server = Server()
    url = f"{server.base}/abrir.html?rodadas={args.rounds}"
    timeout = 30 + 12 * args.rounds
    try:
        with benchenv.Xvfb() as xvfb:
            for run in range(args.runs):
                names = list(contenders)[run % 2:] + list(contenders)[:run % 2]
                for name in names:
                    runner, binary = contenders[name]
                    with benchenv.PrivateHome(xvfb.display) as home:
                        result = runner(os.path.abspath(binary), home.env(), url, server,
                                        timeout)
                    if "erro" in result:
                        raise RuntimeError(f"{name}: {result['erro']}")
                    for kind in ("novo", "reuso"):
                        samples[name][kind].extend(result[kind][1:])  # the first warms up
    finally:
        server.close()

    print()
    met = True
    floor = samples["bare WebKitGTK"]
    for kind, what in (("novo", "new window"), ("reuso", "reused window")):
        print(f"window.open to the {what}'s page loaded:")
        for name, values in samples.items():
            print(f"  {name:15} {describe(values[kind])}")
        ratio = (statistics.median(samples["zev-gc"][kind]) /
                 statistics.median(floor[kind]))
        print(f"  ratio {ratio:.2f} (target at most {args.target:.2f})")
        met = met and ratio <= args.target
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
