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
import reopening  # noqa: E402

TITLE = "ZEV GC"
REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


STUB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common",
                    "produto_stub.js")
KINDS = ("fresh", "used")
# The reopening start: a used HOME in which the chooser reopens the demo server's page.
REOPEN = "reopen"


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
    def __init__(self, name, command, reopen_command=None):
        self.name = name
        self.command = command  # function of the run's private folder -> argv
        self.reopen_command = reopen_command  # the same for the reopening start
        self.reopen_home = None  # reopening.UsedHome, made once
        self.figures = {kind: Figures() for kind in KINDS + (REOPEN,)}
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


def run_once(contender, home, figures, display, settle, timeout, title=TITLE, argv=None):
    env = home.env()
    argv = argv or contender.command(home.root)
    watch = benchenv.TitleWatch(display)
    try:
        start = time.monotonic()
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            shown = watch.wait(title, start + timeout)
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


def run_reopening(contender, display, settle, timeout, counted=True):
    """A start on a copy of the contender's used HOME, up to the demo server's page."""
    if contender.reopen_home is None:
        return
    home = contender.reopen_home.copy()
    try:
        figures = contender.figures[REOPEN] if counted else None
        run_once(contender, home, figures, display, settle, timeout, reopening.DEMO_TITLE,
                 contender.reopen_command(home.root))
    finally:
        home.__exit__()


def median(values):
    return statistics.median(values) if values else float("nan")


def measured_kinds(contenders):
    return tuple(k for k in KINDS + (REOPEN,) if any(c.figures[k].times_ms for c in contenders))


def label(kind):
    return "reopening" if kind == REOPEN else kind + " HOME"


def print_table(contenders, runs):
    for kind in measured_kinds(contenders):
        print()
        print(f"{label(kind):18} {'start-up ms':>12} {'(min':>7} {'max)':>7} "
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
    for kind in ("used", REOPEN):
        if kind not in measured_kinds(contenders):
            continue
        print()
        print(f"Private dirty memory by program, {label(kind)} (median MiB over the runs in "
              "which it ran):")
        for c in contenders:
            parts = sorted(c.figures[kind].by_program.items(), key=lambda item: -median(item[1]))
            text = ", ".join(f"{name} {median(sizes) / 1024:.1f}" for name, sizes in parts)
            print(f"  {c.name}: {text}")


def ratio(a, b, field):
    return median(getattr(a, field)) / median(getattr(b, field))


# (contender, figure) -> the most that zev-gc may measure, as a multiple of the contender's: at
# the chooser, and at the server's page after the reopening.
TARGETS = {("chromium --app", "times_ms"): 1.1, ("chromium --app", "dirty_kib"): 0.9}
REOPEN_TARGETS = {("chromium --app", "times_ms"): 1.5, ("chromium --app", "dirty_kib"): 1.0}


def print_ratios(contenders, bare_target):
    """Ratios of zev-gc to each other contender; True when every target is met."""
    app = next(c for c in contenders if c.name == "zev-gc")
    met = True
    print()
    for other in contenders:
        if other is app:
            continue
        for kind in measured_kinds(contenders):
            targets = dict(REOPEN_TARGETS if kind == REOPEN else TARGETS)
            if kind != REOPEN:
                targets[("bare window", "times_ms")] = bare_target
            a, b = app.figures[kind], other.figures[kind]
            if not a.times_ms or not b.times_ms:
                met = False
                continue
            parts = []
            for field, name in (("times_ms", "start-up"), ("private_kib", "private"),
                                ("dirty_kib", "private dirty")):
                value = ratio(a, b, field)
                limit = targets.get((other.name, field))
                if limit is None:
                    parts.append(f"{name} {value:.3f}x")
                    continue
                ok = value <= limit
                met = met and ok
                parts.append(f"{name} {value:.3f}x (<= {limit:.2f}: {'met' if ok else 'MISSED'})")
            print(f"zev-gc / {other.name}, {label(kind)}: " + ", ".join(parts))
    return met


def only_loopback():
    """True when this process's network namespace has no device but lo."""
    try:
        with open("/proc/net/dev") as devices:  # of this namespace, unlike /sys/class/net
            names = {line.split(":")[0].strip() for line in devices if ":" in line}
    except OSError:
        return False
    return names <= {"lo"}


def in_loopback_namespace():
    """Runs this script again inside a network namespace of its own with only a loopback
    device (root only), so that nothing started here reaches beyond 127.0.0.1: Debian's
    Chromium looks up spell-check dictionaries on the network whatever its flags say.
    The X sockets' folder is the namespace's own too: an X server looking for a free display
    in another network namespace replaces the socket files of the displays it finds taken
    (their abstract sockets are not in its namespace), and the sandboxed web processes of
    other runs on the machine, which connect through those files, would lose their display."""
    command = ("mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && ip link set lo up && "
               "exec /usr/bin/python3 \"$0\" \"$@\"")
    os.execvp("unshare", ["unshare", "-n", "-m", "--propagation", "private", "--", "sh", "-c",
                          command, os.path.abspath(__file__), *sys.argv[1:]])


def add_contenders(args, demo):
    """The contenders, each with its command at the chooser and at the reopening."""
    app = Contender("zev-gc", lambda _home: [args.app], lambda _home: [args.app])
    bare = Contender("bare window", lambda _home: [args.bare],
                     lambda _home: [args.bare, demo.base + "/"] if demo else None)
    contenders = [app, bare]
    if args.other:
        contenders.append(Contender("zev-gc other", lambda _home: [args.other],
                                    lambda _home: [args.other]))
    server = None
    if args.chromium and not args.no_chromium:
        server = PageServer(args.page)
        reopen = chromium_command(args.chromium, demo.base + "/") if demo else None
        contenders.append(Contender("chromium --app", chromium_command(args.chromium,
                                                                        server.__enter__()),
                                    reopen))
    else:
        print("chromium not found: skipped")
    return contenders, server


def make_reopen_homes(contenders):
    """Each contender's used HOME for the reopening: the app's by adding the demo server through
    the chooser, the others' by showing its page once."""
    for c in contenders:
        if c.name.startswith("zev-gc"):
            c.reopen_home = reopening.add_server_home(c.display, c.reopen_command("")[0],
                                                      c.demo_base)
        else:
            c.reopen_home = reopening.opened_home(c.display, c.reopen_command)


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
    parser.add_argument("--no-reopen", action="store_true",
                        help="leave out the reopening start (the demo server's page)")
    parser.add_argument("--only-reopen", action="store_true",
                        help="measure the reopening start alone")
    parser.add_argument("--reopen-settle", type=float, default=20.0,
                        help="seconds between the server page's title and the memory reading "
                        "at the reopening (default 20)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds per start")
    parser.add_argument("--target", type=float, default=1.05,
                        help="start-up target against the bare window (default 1.05)")
    parser.add_argument("--each", action="store_true",
                        help="print every round's start-up times (fresh, used) as it ends")
    args = parser.parse_args()

    for path in (args.app, args.bare, args.other):
        if path and not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path} (build it, or pass --app / --bare)")
    if not only_loopback():
        if os.geteuid() != 0:
            parser.error("run it as root (it needs a network namespace of its own)")
        in_loopback_namespace()

    reopen = not args.no_reopen
    demo = reopening.DemoServer().__enter__() if reopen else None
    contenders, server = add_contenders(args, demo)
    for c in contenders:
        c.demo_base = demo.base if demo else None
    kinds = ((() if args.only_reopen else KINDS) + ((REOPEN,) if reopen else ()))

    def one_round(c, display, settle, counted=True):
        if kinds[0] != REOPEN:
            run_round(c, display, settle, args.timeout, counted)
        if reopen:
            run_reopening(c, display, args.reopen_settle if counted else 0.1, args.timeout,
                          counted)

    try:
        # Chromium gets an X server of its own, as it would get a desktop of its own.
        with benchenv.Xvfb() as xvfb, benchenv.Xvfb() as own:
            for c in contenders:
                c.display = own.display if c.name.startswith("chromium") else xvfb.display
            if reopen:
                make_reopen_homes(contenders)
            # One round of each, not counted: the page cache then holds every binary.
            for c in contenders:
                one_round(c, c.display, 0.1, counted=False)
            for round_number in range(args.runs):
                # Rotate the order so that no contender always follows the same one.
                shift = round_number % len(contenders)
                for c in contenders[shift:] + contenders[:shift]:
                    one_round(c, c.display, args.settle)
                print(f"round {round_number + 1}/{args.runs} done", file=sys.stderr, flush=True)
                if args.each:
                    for c in contenders:
                        times = " ".join(f"{c.figures[k].times_ms[-1]:.0f}" if c.figures[k].times_ms
                                         else "-" for k in kinds)
                        print(f"  {c.name}: {times} ms", file=sys.stderr, flush=True)
    finally:
        if server:
            server.__exit__()
        for c in contenders:
            if c.reopen_home:
                c.reopen_home.close()
        if demo:
            demo.__exit__()

    print_table(contenders, args.runs)
    met = print_ratios(contenders, args.target)
    failed = any(c.failures for c in contenders)
    for c in contenders:
        if c.failures:
            print(f"{c.name}: {c.failures} start(s) without the title within {args.timeout} s")
    return 0 if met and not failed else 1


if __name__ == "__main__":
    sys.exit(main())
