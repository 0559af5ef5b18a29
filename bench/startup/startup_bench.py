#!/usr/bin/python3
"""Start-up time and memory of zev-gc beside the bare window (and Chromium --app when present).

For each contender, alternating run by run under one Xvfb: the time from spawn until a window
titled "ZEV GC" exists (the chooser page has loaded its title), and the PSS of the whole process
tree (UI process and the engine's helper processes) a while after that. Medians of N runs."""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import benchenv  # noqa: E402

TITLE = "ZEV GC"
REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class PageServer:
    """The chooser page folder over HTTP on 127.0.0.1, for the browser that has no zev scheme."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return f"http://127.0.0.1:{self.server.server_port}/index.html"

    def __exit__(self, *_):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


class Contender:
    def __init__(self, name, command):
        self.name = name
        self.command = command  # function of the run's private folder -> argv
        self.times_ms = []
        self.pss_kib = []
        self.dirty_kib = []
        self.processes = []
        self.by_program = {}  # program name -> list of PSS KiB, one per run
        self.failures = 0


def chromium_command(binary, url):
    def command(home):
        profile = os.path.join(home, "chromium-profile")
        argv = [binary, f"--app={url}", f"--user-data-dir={profile}", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--window-size=1600,950"]
        if os.geteuid() == 0:
            argv.append("--no-sandbox")
        return argv
    return command


def program_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return "?"


def run_once(contender, display, settle, timeout):
    with benchenv.PrivateHome(display) as home:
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
                time.sleep(settle)
                tree = benchenv.descendants(process.pid)
                sizes = {pid: benchenv.memory_kib(pid) for pid in tree}
                contender.times_ms.append((shown - start) * 1000)
                contender.pss_kib.append(sum(pss for pss, _ in sizes.values()))
                contender.dirty_kib.append(sum(dirty for _, dirty in sizes.values()))
                contender.processes.append(len(tree))
                per_program = {}
                for pid, (pss, _) in sizes.items():
                    name = program_name(pid)
                    per_program[name] = per_program.get(name, 0) + pss
                for name, size in per_program.items():
                    contender.by_program.setdefault(name, []).append(size)
            finally:
                benchenv.end_tree(process)
        finally:
            watch.close()


def median(values):
    return statistics.median(values) if values else float("nan")


def print_table(contenders, runs):
    print()
    print(f"{'':18} {'start-up ms':>12} {'(min':>7} {'max)':>7} {'PSS MiB':>9} {'(min':>7} "
          f"{'max)':>7} {'dirty MiB':>9} {'procs':>6} {'ok':>5}")
    for c in contenders:
        if not c.times_ms:
            print(f"{c.name:18} {'no successful run':>12}")
            continue
        mib = [k / 1024 for k in c.pss_kib]
        print(f"{c.name:18} {median(c.times_ms):12.1f} {min(c.times_ms):7.1f} "
              f"{max(c.times_ms):7.1f} {median(mib):9.1f} {min(mib):7.1f} {max(mib):7.1f} "
              f"{median(c.dirty_kib) / 1024:9.1f} {median(c.processes):6.0f} "
              f"{len(c.times_ms):>2}/{runs}")
    print()
    print("PSS by program (median MiB over the runs in which it was present):")
    for c in contenders:
        parts = sorted(c.by_program.items(), key=lambda item: -median(item[1]))
        text = ", ".join(f"{name} {median(sizes) / 1024:.1f}" for name, sizes in parts)
        print(f"  {c.name}: {text}")


def print_ratios(contenders, target):
    floor = next(c for c in contenders if c.name == "bare window")
    if not floor.times_ms:
        return True
    print()
    met = True
    for c in contenders:
        if c is floor or not c.times_ms:
            continue
        t = median(c.times_ms) / median(floor.times_ms)
        m = median(c.pss_kib) / median(floor.pss_kib)
        u = median(c.dirty_kib) / median(floor.dirty_kib)
        line = (f"{c.name} / bare window: start-up {t:.3f}x, PSS {m:.3f}x "
                f"(private dirty {u:.3f}x)")
        if c.name == "zev-gc":
            ok = t <= target and m <= target
            met = ok
            line += f"  (target <= {target:.2f}x: {'met' if ok else 'MISSED'})"
        print(line)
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
    parser.add_argument("--chromium", default=shutil.which("chromium"),
                        help="Chromium binary; skipped when absent")
    parser.add_argument("--no-chromium", action="store_true")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds between load and the memory reading (default 1)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds per start")
    parser.add_argument("--target", type=float, default=1.05)
    args = parser.parse_args()

    for path in (args.app, args.bare):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path} (build it, or pass --app / --bare)")

    contenders = [Contender("zev-gc", lambda _home: [args.app]),
                  Contender("bare window", lambda _home: [args.bare])]
    server = None
    if args.chromium and not args.no_chromium:
        server = PageServer(args.page)
        contenders.append(Contender("chromium --app", chromium_command(args.chromium,
                                                                        server.__enter__())))
    else:
        print("chromium not found: skipped")

    try:
        with benchenv.Xvfb() as xvfb:
            # One start of each, not counted: the page cache then holds every binary.
            for c in contenders:
                run_once(Contender(c.name, c.command), xvfb.display, 0.1, args.timeout)
            for round_number in range(args.runs):
                # Rotate the order so that no contender always follows the same one.
                shift = round_number % len(contenders)
                for c in contenders[shift:] + contenders[:shift]:
                    run_once(c, xvfb.display, args.settle, args.timeout)
                print(f"round {round_number + 1}/{args.runs} done", file=sys.stderr, flush=True)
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
