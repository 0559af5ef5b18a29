#!/usr/bin/python3
"""Memory over a shift: a 200-row table updated 20 times a second while a pop-up opens and
closes every 5 s, for --minutes, in zev-gc and Chromium --app (and the bare program if asked).

The contenders run side by side, each under its own Xvfb, so that an hour-long soak of each
takes an hour: memory, unlike CPU time, does not depend on the other's load. Every --every
seconds the private dirty memory of each whole process tree is sampled (PSS would move with
the other contender's shared libraries). Private dirty memory swings by tens of MiB between
samples, so the growth is the slope of a least-squares line through every sample after the
first --warmup minutes, in MiB per hour. With --log, every sample (per program too) is written
as one JSON line."""

import argparse
import json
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


def slope_per_hour(points):
    """Least-squares slope of (seconds, KiB) points, in MiB per hour."""
    if len(points) < 2:
        return float("nan")
    mean_t = statistics.fmean(t for t, _ in points)
    mean_v = statistics.fmean(v for _, v in points)
    spread = sum((t - mean_t) ** 2 for t, _ in points)
    if spread == 0:
        return float("nan")
    slope = sum((t - mean_t) * (v - mean_v) for t, v in points) / spread
    return slope * 3600 / 1024


def soak(name, start, binary, server, args, log, lock, out):
    samples = []
    with benchenv.Xvfb() as xvfb, benchenv.PrivateHome(xvfb.display) as home:
        with start(binary, home.env(), f"{server.base}/tabela?popups=1") as (root, exclude):
            began = time.monotonic()
            end = began + args.minutes * 60
            while time.monotonic() < end:
                elapsed = time.monotonic() - began
                total, per_program = benchenv.tree_private_dirty_kib(root, exclude)
                samples.append((elapsed, total))
                if log:
                    with lock:
                        log.write(json.dumps({"contender": name, "s": round(elapsed),
                                              "dirty_kib": total, "programs": per_program}) + "\n")
                        log.flush()
                time.sleep(min(args.every, max(0.0, end - time.monotonic())))
            total, _ = benchenv.tree_private_dirty_kib(root, exclude)
            samples.append((time.monotonic() - began, total))
    out[name] = samples


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    contenders.add_arguments(parser, REPO)
    parser.set_defaults(only="zev-gc,chromium")
    parser.add_argument("--minutes", type=float, default=60.0, help="length (default 60)")
    parser.add_argument("--every", type=float, default=30.0, help="seconds between samples")
    parser.add_argument("--warmup", type=float, default=5.0,
                        help="minutes left out of the slope (default 5)")
    parser.add_argument("--log", help="file for every sample, one JSON line each")
    parser.add_argument("--target", type=float, default=10.0, help="MiB per hour for zev-gc")
    args = parser.parse_args()
    chosen = contenders.selected(args, parser)

    server = live_pages.Server()
    lock = threading.Lock()
    log = open(args.log, "w") if args.log else None
    results, threads = {}, []
    try:
        for name, (start, binary) in chosen.items():
            thread = threading.Thread(target=soak, args=(name, start, binary, server, args,
                                                         log, lock, results))
            thread.start()
            threads.append(thread)
        for thread in threads:
            thread.join()
    finally:
        server.close()
        if log:
            log.close()

    print(f"\nprivate dirty memory over {args.minutes:g} min (slope after {args.warmup:g} min):")
    met = True
    for name in chosen:
        samples = results.get(name)
        if not samples:
            print(f"  {name:9} failed")
            met = False
            continue
        after = [(t, v) for t, v in samples if t >= args.warmup * 60] or samples
        growth = slope_per_hour(after)
        print(f"  {name:9} first {samples[0][1] / 1024:7.1f} MiB  last {samples[-1][1] / 1024:7.1f}"
              f"  min {min(v for _, v in after) / 1024:7.1f}  max {max(v for _, v in after) / 1024:7.1f}"
              f"  growth {growth:+7.1f} MiB/h")
        if name == "zev-gc":
            met = met and growth <= args.target
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
