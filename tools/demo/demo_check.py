"""Starts the demo server the ways scripts/run and a newcomer do, and checks what the app
relies on: the role answer, the operator page's pop-up openers, and loopback only."""
import json
import re
import subprocess
import sys
import urllib.request
from pathlib import Path

DEMO = Path(__file__).with_name("zev_demo.py")


def start(*args):
    proc = subprocess.Popen([sys.executable, str(DEMO), *args], stderr=subprocess.PIPE,
                            text=True)
    line = proc.stderr.readline()  # "zev-demo: <product> em http://host:port"
    match = re.search(r"em (http://\S+)$", line.strip())
    if not match:
        proc.kill()
        raise AssertionError(f"no address announced: {line!r}")
    return proc, match.group(1)


def get(url):
    with urllib.request.urlopen(url, timeout=5) as reply:
        return reply.status, reply.headers.get_content_type(), reply.read().decode("utf-8")


def check_serves(role, host):
    proc, base = start("--papel", role, "--host", host, "--port", "0")
    try:
        status, kind, body = get(base + "/api/papel")
        assert (status, kind, json.loads(body)) == (200, "application/json", {"papel": role})
        status, kind, page = get(base + "/")
        assert (status, kind) == (200, "text/html"), (status, kind)
        for piece in ("<title>", "window.open(", 'target="ajuda"', 'target="_blank"',
                      "document.title =", "<input"):
            assert piece in page, piece
        for path in ("/relatorio", "/ajuda", "/sobre"):
            assert get(base + path)[0] == 200, path
    finally:
        proc.terminate()
        assert proc.wait(5) == 0


def check_refuses(host):
    done = subprocess.run([sys.executable, str(DEMO), "--host", host, "--port", "0"],
                          capture_output=True, text=True, timeout=20)
    assert done.returncode == 2 and "refusing to listen" in done.stderr, (host, done)


def main():
    check_serves("gc", "127.0.0.1")
    check_serves("ingest", "localhost")
    for host in ("0.0.0.0", "192.0.2.1", "::"):
        check_refuses(host)
    print("demo server: ok")


if __name__ == "__main__":
    main()
