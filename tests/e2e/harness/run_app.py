#!/usr/bin/python3
"""Stands in for zev-gc as the binary that WebKitWebDriver starts: runs the app with the same
arguments and environment, and writes its exit status to the file named by ZEV_E2E_STATUS,
so that a test driving the app also sees how it ended."""

import ctypes
import os
import signal
import subprocess
import sys


def die_with_parent():
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def main():
    app = subprocess.Popen([os.environ["ZEV_E2E_APP"], *sys.argv[1:]], preexec_fn=die_with_parent)
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, lambda received, _frame: app.send_signal(received))
    status = app.wait()
    path = os.environ["ZEV_E2E_STATUS"]
    with open(path + ".part", "w") as f:
        f.write(str(status))
    os.replace(path + ".part", path)
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
