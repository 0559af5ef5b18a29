"""Runs zev-sonda against a loopback server and checks its output and exit statuses.

Usage: sonda_check.py [EMULATOR...] ZEV_SONDA (the Windows build's runs under wine)."""
import http.server
import subprocess
import sys
import threading

SONDA = sys.argv[1:]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = {"/api/papel": b'{"papel":{"nome":"Gera\\u00e7\\u00e3o","a":1}}',
                "/tela-a%c3%a7%c3%a3o/api/papel": b'{"papel":"gc"}'}.get(self.path)
        self.send_response(200 if body else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body or b"")))
        self.end_headers()
        self.wfile.write(body or b"")

    def log_message(self, *args):
        pass


def run(*args):
    return subprocess.run([*SONDA, *args], capture_output=True, timeout=30)


def main():
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    failures = []
    checks = 0

    def check(name, result, code, stdout, stderr):
        nonlocal checks
        checks += 1
        got = (result.returncode, result.stdout.decode(), result.stderr.decode())
        if got != (code, stdout, stderr):
            failures.append(f"{name}: got {got!r}, want {(code, stdout, stderr)!r}")

    base = f"http://127.0.0.1:{port}"
    check("success", run(f" 127.0.0.1:{port}/ "), 0,
          '{"base":"' + base + '","papel":{"nome":"Geração","a":1}}\n', "")
    # A UTF-8 argument reaches the server, and the output, as UTF-8.
    check("utf-8 argument", run(f"127.0.0.1:{port}/tela-ação"), 0,
          '{"base":"' + base + '/tela-ação","papel":"gc"}\n', "")
    check("not found", run(f"127.0.0.1:{port}/x"), 1, "",
          "O servidor não respondeu (http status: 404).\n")
    check("no argument", run(), 2, "", "uso: zev-sonda ENDERECO\n")
    check("two arguments", run("a", "b"), 2, "", "uso: zev-sonda ENDERECO\n")
    server.shutdown()
    for failure in failures:
        print(failure)
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)


main()
