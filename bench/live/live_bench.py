#!/usr/bin/python3
"""What a live studio page costs in zev-gc, in Chromium --app and in the bare pop-up program.

Workloads (pages from a loopback server), each contender started afresh for each, contenders
alternating round by round under one Xvfb; CPU is that of the whole process tree, from /proc:

  popups   open pop-ups one by one (pages longer than their window); window.open to load of
           each, and the idle CPU with 0, 1, 5 and 20 of them open
  canvas   a 1280x720 canvas redrawn every frame: frames per second and CPU
  css      a CSS animation of a 1280x720 element: frames per second and CPU
  dom      a 200-row table updated 20 times a second: CPU

Prints the median and the range (min-max) of every figure over the rounds."""

import argparse
import os
import statistics
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import benchenv  # noqa: E402
import contenders  # noqa: E402
import live_pages  # noqa: E402

REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
STAGES = (0, 1, 5, 20)


class Run:
    """One start of one contender on one workload: the readings the stages take."""

    def __init__(self, args):
        self.args = args
        self.root = None
        self.exclude = set()
        self.figures = {}
        self.ready = threading.Event()
        self.cpu_mark = None

    def tree(self):
        return [p for p in benchenv.descendants(self.root) if p not in self.exclude]

    def on_stage(self, data):
        self.ready.wait(60)
        if "abertos" in data:
            time.sleep(self.args.settle)
            self.figures[f"idle CPU, {data['abertos']} pop-ups (%)"] = benchenv.tree_cpu_percent(
                self.root, self.args.window, self.exclude)
        elif "inicio" in data:
            self.cpu_mark = (time.monotonic(), benchenv.cpu_seconds(self.tree()))
        elif "fim" in data:
            start, before = self.cpu_mark
            after = benchenv.cpu_seconds(self.tree())
            used = sum(after[p] - before.get(p, 0.0) for p in after)
            self.figures["CPU (%)"] = 100.0 * used / (time.monotonic() - start)
        elif "pronto" in data:
            time.sleep(self.args.settle)
            self.figures["CPU (%)"] = benchenv.tree_cpu_percent(self.root, self.args.window,
                                                                self.exclude)
            self.figures["done"] = True


def address(server, workload, args):
    if workload == "popups":
        return f"{server.base}/popups?etapas=" + ",".join(map(str, STAGES))
    if workload in ("canvas", "css"):
        return f"{server.base}/movimento?tipo={workload}&segundos={args.window:g}"
    return f"{server.base}/tabela"


def take(run, server, workload, timeout):
    """Waits for the page's result and returns the run's figures."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if run.figures.get("done"):
            del run.figures["done"]
            return run.figures
        try:
            result = server.results.get(timeout=0.5)
        except Exception:  # queue.Empty: keep waiting
            continue
        if "erro" in result:
            raise RuntimeError(result["erro"])
        if "tempos" in result:
            times = result["tempos"]
            if run.args.times:
                print("  window.open to load (ms): " + " ".join(f"{t:.0f}" for t in times))
            run.figures["window.open to load, 2nd-20th (ms)"] = statistics.median(times[1:])
            run.figures["window.open to load, 16th-20th (ms)"] = statistics.median(times[15:20])
        if "fps" in result:
            run.figures["frames per second"] = result["fps"]
        return run.figures
    raise RuntimeError(f"{workload}: no result in {timeout:.0f} s")


def one_run(start, binary, xvfb, server, workload, args):
    run = Run(args)
    server.on_stage = run.on_stage
    with benchenv.PrivateHome(xvfb.display) as home:
        with start(binary, home.env(), address(server, workload, args)) as (root, exclude):
            run.root, run.exclude = root, exclude
            run.ready.set()
            return take(run, server, workload, args.timeout)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    contenders.add_arguments(parser, REPO)
    parser.add_argument("--workloads", default="popups,canvas,css,dom")
    parser.add_argument("--rounds", type=int, default=3, help="starts of each contender")
    parser.add_argument("--settle", type=float, default=5.0,
                        help="seconds between a stage and its idle reading (default 5)")
    parser.add_argument("--window", type=float, default=10.0,
                        help="seconds of each reading (default 10)")
    parser.add_argument("--timeout", type=float, default=300.0, help="seconds per start")
    parser.add_argument("--times", action="store_true", help="print every pop-up's time")
    args = parser.parse_args()
    chosen = contenders.selected(args, parser)
    workloads = args.workloads.split(",")

    samples = {}  # (workload, figure) -> {contender: [values]}
    server = live_pages.Server()
    try:
        with benchenv.Xvfb() as xvfb:
            for round_number in range(args.rounds):
                names = list(chosen)
                names = names[round_number % len(names):] + names[:round_number % len(names)]
                for workload in workloads:
                    for name in names:
                        start, binary = chosen[name]
                        try:
                            figures = one_run(start, binary, xvfb, server, workload, args)
                        except RuntimeError as error:  # one failed start is reported, not fatal
                            print(f"round {round_number + 1} {workload:6} {name:9} failed: "
                                  f"{error}", flush=True)
                            continue
                        line = ", ".join(f"{k} {v:.1f}" for k, v in figures.items())
                        print(f"round {round_number + 1} {workload:6} {name:9} {line}",
                              flush=True)
                        for figure, value in figures.items():
                            samples.setdefault((workload, figure), {}).setdefault(
                                name, []).append(value)
    finally:
        server.close()

    print()
    print("| workload | figure | " + " | ".join(chosen) + " |")
    print("|---|---|" + "---|" * len(chosen))
    for (workload, figure), by_name in samples.items():
        cells = []
        for name in chosen:
            values = by_name.get(name, [])
            cells.append(f"{statistics.median(values):.1f} ({min(values):.1f}–{max(values):.1f})"
                         if values else "")
        print(f"| {workload} | {figure} | " + " | ".join(cells) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
