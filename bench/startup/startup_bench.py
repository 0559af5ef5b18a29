#!/usr/bin/python3
"""Start-up time and private memory of zev-gc beside Chromium --app, the bare window and,
when given, another zev-gc build.

For each contender, alternating round by round under one Xvfb: the time from spawn until a
window titled "ZEV GC" exists (the chooser page has asked for its role and set its title), and
the private memory (Private_Clean + Private_Dirty from smaps_rollup) of the whole process tree
(UI process and the engine's helper processes) a while after that. Every round starts each
contender twice on a fresh private HOME: the first start (fresh HOME: empty profile and caches)
and a later start (the same HOME, used). Medians of N rounds."""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import benchenv  # noqa: E402

TITLE = "ZEV GC"
REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


STUB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common",
                    "produto_stub.js")
KINDS = ("fresh", "used")


class PageServer:
    """The chooser page folder over HTTP on 127.0.0.1, for the browser that has no zev scheme;
    the page gets the stand-in for the command bridge before its own script."""

    def __init__(self, folder):
        handler = functools.partial(StubbedPageHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return f"http://127.0.0.1:{self.server.server_port}/index.html"

    def __exit__(self, *_):
        self.server.shutdown()
        self.server.server_close()


class StubbedPageHandler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.split("?")[0] != "/index.html":
            return super().do_GET()
        with open(os.path.join(self.directory, "index.html"), encoding="utf-8") as page:
            text = page.read()
        with open(STUB, encoding="utf-8") as stub:
            text = text.replace("<head>", "<head>\n<script>" + stub.read() + "</script>", 1)
        body = text.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *_):
        pass


class Figures:
    """What the runs of one kind of start measured."""

    def __init__(self):
        self.times_ms = []
        self.private_kib = []  # clean + dirty
        self.dirty_kib = []
        self.processes = []
        self.by_program = {}  # program name -> list of private dirty KiB, one per run


class Contender:
    def __init__(self, name, command):
        self.name = name
        self.command = command  # function of the run's private folder -> argv
        self.figures = {kind: Figures() for kind in KINDS}
        self.failures = 0


def chromium_command(binary, url):
    def command(home):
        return benchenv.chromium_argv(binary, url, os.path.join(home, "chromium-profile"))
    return command


def program_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return "?"


def run_once(contender, home, figures, display, settle, timeout):
    env = home.env()
    argv = contender.command(home.root)
    watch = benchenv.TitleWatch(display)
    try:
        start = time.monotonic()
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            shown = watch.wait(TITLE, start + timeout)
            if shown is None:
                contender.failures += 1
                return
            if figures is None:
                return
            time.sleep(settle)
            tree = benchenv.descendants(process.pid)
            sizes = {pid: benchenv.private_kib(pid) for pid in tree}
            figures.times_ms.append((shown - start) * 1000)
            figures.private_kib.append(sum(clean + dirty for clean, dirty in sizes.values()))
            figures.dirty_kib.append(sum(dirty for _, dirty in sizes.values()))
            figures.processes.append(len(tree))
            per_program = {}
            for pid, (_, dirty) in sizes.items():
                name = program_name(pid)
                per_program[name] = per_program.get(name, 0) + dirty
            for name, size in per_program.items():
                figures.by_program.setdefault(name, []).append(size)
        finally:
            benchenv.end_tree(process)
    finally:
        watch.close()


def run_round(contender, display, settle, timeout, counted=True):
    """A first start on a fresh HOME, then a later start on the same HOME."""
    with benchenv.PrivateHome(display) as home:
        for kind in KINDS:
            figures = contender.figures[kind] if counted else None
            run_once(contender, home, figures, display, settle, timeout)


def median(values):
    return statistics.median(values) if values else float("nan")


def print_table(contenders, runs):
    for kind in KINDS:
        print()
        print(f"{kind + ' HOME':18} {'start-up ms':>12} {'(min':>7} {'max)':>7} "
              f"{'private MiB':>11} {'dirty MiB':>9} {'(min':>7} {'max)':>7} {'procs':>6} "
              f"{'ok':>5}")
        for c in contenders:
            f = c.figures[kind]
            if not f.times_ms:
                print(f"{c.name:18} {'no successful run':>12}")
                continue
            dirty = [k / 1024 for k in f.dirty_kib]
            print(f"{c.name:18} {median(f.times_ms):12.1f} {min(f.times_ms):7.1f} "
                  f"{max(f.times_ms):7.1f} {median(f.private_kib) / 1024:11.1f} "
                  f"{median(dirty):9.1f} {min(dirty):7.1f} {max(dirty):7.1f} "
                  f"{median(f.processes):6.0f} {len(f.times_ms):>2}/{runs}")
    print()
    print("Private dirty memory by program, used HOME (median MiB over the runs in which it ran):")
    for c in contenders:
        parts = sorted(c.figures["used"].by_program.items(), key=lambda item: -median(item[1]))
        text = ", ".join(f"{name} {median(sizes) / 1024:.1f}" for name, sizes in parts)
        print(f"  {c.name}: {text}")


def ratio(a, b, field):
    return median(getattr(a, field)) / median(getattr(b, field))


# (contender, figure) -> the most that zev-gc may measure, as a multiple of the contender's.
TARGETS = {("chromium --app", "times_ms"): 1.1, ("chromium --app", "dirty_kib"): 0.9}


def print_ratios(contenders, bare_target):
    """Ratios of zev-gc to each other contender; True when every target is met."""
    app = next(c for c in contenders if c.name == "zev-gc")
    targets = dict(TARGETS)
    targets[("bare window", "times_ms")] = bare_target
    met = True
    print()
    for other in contenders:
        if other is app:
            continue
        for kind in KINDS:
            a, b = app.figures[kind], other.figures[kind]
            if not a.times_ms or not b.times_ms:
                met = False
                continue
            parts = []
            for field, label in (("times_ms", "start-up"), ("private_kib", "private"),
                                 ("dirty_kib", "private dirty")):
                value = ratio(a, b, field)
                limit = targets.get((other.name, field))
                if limit is None:
                    parts.append(f"{label} {value:.3f}x")
                    continue
                ok = value <= limit
                met = met and ok
                parts.append(f"{label} {value:.3f}x (<= {limit:.2f}: {'met' if ok else 'MISSED'})")
            print(f"zev-gc / {other.name}, {kind} HOME: " + ", ".join(parts))
    return met


def main():
    build = os.path.join(REPO, "build")
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=10, help="runs per contender (default 10)")
    parser.add_argument("--app", default=os.path.join(build, "app", "zev-gc"))
    parser.add_argument("--bare", default=os.path.join(build, "bench", "bare_window",
                                                       "zev_bare_window"))
    parser.add_argument("--page", default=os.path.join(REPO, "inicio"),
                        help="folder of the chooser page, served to Chromium")
    parser.add_argument("--other", help="another zev-gc build (the previous commit's, say), "
                        "measured as zev-gc other")
    parser.add_argument("--chromium", default=shutil.which("chromium"),
                        help="Chromium binary; skipped when absent")
    parser.add_argument("--no-chromium", action="store_true")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds between load and the memory reading (default 3: the app "
                        "gives its heap back a second after the page stops painting)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds per start")
    parser.add_argument("--target", type=float, default=1.05,
                        help="start-up target against the bare window (default 1.05)")
    parser.add_argument("--each", action="store_true",
                        help="print every round's start-up times (fresh, used) as it ends")
    args = parser.parse_args()

    for path in (args.app, args.bare, args.other):
        if path and not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path} (build it, or pass --app / --bare)")

    contenders = [Contender("zev-gc", lambda _home: [args.app]),
                  Contender("bare window", lambda _home: [args.bare])]
    if args.other:
        contenders.append(Contender("zev-gc other", lambda _home: [args.other]))
    server = None
    if args.chromium and not args.no_chromium:
        server = PageServer(args.page)
        contenders.append(Contender("chromium --app", chromium_command(args.chromium,
                                                                        server.__enter__())))
    else:
        print("chromium not found: skipped")

    try:
        with benchenv.Xvfb() as xvfb:
            # One round of each, not counted: the page cache then holds every binary.
            for c in contenders:
                run_round(c, xvfb.display, 0.1, args.timeout, counted=False)
            for round_number in range(args.runs):
                # Rotate the order so that no contender always follows the same one.
                shift = round_number % len(contenders)
                for c in contenders[shift:] + contenders[:shift]:
                    run_round(c, xvfb.display, args.settle, args.timeout)
                print(f"round {round_number + 1}/{args.runs} done", file=sys.stderr, flush=True)
                if args.each:
                    for c in contenders:
                        times = " ".join(f"{c.figures[k].times_ms[-1]:.0f}" if c.figures[k].times_ms
                                         else "-" for k in KINDS)
                        print(f"  {c.name}: {times} ms", file=sys.stderr, flush=True)
    finally:
        if server:
            server.__exit__()

    print_table(contenders, args.runs)
    met = print_ratios(contenders, args.target)
    failed = any(c.failures for c in contenders)
    for c in contenders:
        if c.failures:
            print(f"{c.name}: {c.failures} start(s) without the title within {args.timeout} s")
    return 0 if met and not failed else 1


if __name__ == "__main__":
    sys.exit(main())
