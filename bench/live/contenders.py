"""The programs the live-page benchmarks compare, each started on one address with a private
HOME: zev-gc (brought to the address by WebKitWebDriver), the bare pop-up program and Chromium
--app. Each start yields the process whose tree is measured and the pids to leave out of it."""

import contextlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import benchenv  # noqa: E402


@contextlib.contextmanager
def zev_gc(binary, env, url):
    process, driver = benchenv.start_driver(env, binary)
    try:
        driver.set_page_load_timeout(30)
        driver.get(url)
        # The driver's own process is not part of the app's cost.
        yield process.pid, {process.pid}
    finally:
        benchenv.stop_driver(process, driver)


@contextlib.contextmanager
def bare(binary, env, url):
    process = subprocess.Popen([binary, url], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        yield process.pid, set()
    finally:
        benchenv.end_tree(process)


@contextlib.contextmanager
def chromium(binary, env, url):
    # The app opens every window a page asks for; Chromium does too only without its blocker.
    argv = benchenv.chromium_argv(binary, url, os.path.join(env["HOME"], "chromium-profile"),
                                  ["--disable-popup-blocking"])
    process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        yield process.pid, set()
    finally:
        benchenv.end_tree(process)


def add_arguments(parser, repo):
    parser.add_argument("--app", default=os.path.join(repo, "build", "app", "zev-gc"))
    parser.add_argument("--bare", default=os.path.join(repo, "build", "bench", "popup",
                                                       "zev_bare_popup"))
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--other", help="another zev-gc build, as the contender zev-gc-other")
    parser.add_argument("--only", default="zev-gc,chromium,bare",
                        help="contenders, comma-separated (default: zev-gc,chromium,bare; "
                             "zev-gc-other with --other)")


def selected(args, parser):
    """{name: (start, binary)} of the contenders asked for, in the order given."""
    known = {"zev-gc": (zev_gc, args.app), "chromium": (chromium, args.chromium),
             "bare": (bare, args.bare)}
    if args.other:
        known["zev-gc-other"] = (zev_gc, args.other)
    chosen = {}
    for name in args.only.split(","):
        if name not in known:
            parser.error(f"unknown contender: {name}")
        start, binary = known[name]
        if not os.access(binary, os.X_OK):
            parser.error(f"not an executable: {binary} (build it, install it, or leave it out)")
        chosen[name] = (start, os.path.abspath(binary))
    return chosen
