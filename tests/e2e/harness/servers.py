"""Loopback servers on 127.0.0.1 that play ZEV servers and hostile web pages.

Every server records what it received, so that a test can prove that a call reached the
network, or that nothing was sent at all.
"""

import base64
import http.server
import json
import socket
import threading
import time
from dataclasses import dataclass


@dataclass(frozen=True)
class Reply:
    status: int = 200
    content_type: str = "text/html; charset=utf-8"
    body: str = ""
    delay: float = 0.0
    headers: tuple = ()  # further (name, value) pairs
    pause: float = 0.0  # between the first half of the body and the rest


@dataclass
class Request:
    method: str
    path: str
    at: float
    headers: dict = None


class Held:
    """A reply that waits until the test releases it (at most a minute), so that the page's
    next step comes when the test is ready for it."""

    def __init__(self, reply):
        self._reply = reply
        self._released = threading.Event()

    def release(self):
        self._released.set()

    def wait(self):
        self._released.wait(60)
        return self._reply


def json_reply(value, status=200):
    return Reply(status, "application/json", json.dumps(value))


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        server = self.server.owner
        server.record(Request("GET", self.path, time.monotonic(), dict(self.headers)))
        reply = server.route(self.path)
        if isinstance(reply, LoginRequired):
            reply = reply.answer(self.headers)
        if isinstance(reply, Held):
            reply = reply.wait()
        if reply.delay:
            time.sleep(reply.delay)
        body = reply.body if isinstance(reply.body, bytes) else reply.body.encode("utf-8")
        self.send_response(reply.status)
        self.send_header("Content-Type", reply.content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in reply.headers:
            self.send_header(name, value)
        self.end_headers()
        if reply.pause:
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            time.sleep(reply.pause)
            body = body[len(body) // 2:]
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class _ThreadingServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False


class Replies:
    """Replies given in turn, one per request; the last one is repeated."""

    def __init__(self, *replies):
        self._replies = list(replies)
        self._lock = threading.Lock()

    def next(self):
        with self._lock:
            return self._replies.pop(0) if len(self._replies) > 1 else self._replies[0]


class LoginRequired:
    """A route behind HTTP Basic authentication: without the right user and password it
    answers 401 with a WWW-Authenticate header whose realm is sent as the given bytes."""

    def __init__(self, realm, user, password, reply):
        self._realm = realm.decode("latin-1")  # http.server writes header values as Latin-1
        self._token = base64.b64encode(f"{user}:{password}".encode()).decode()
        self._reply = reply

    def answer(self, headers):
        if headers.get("Authorization", "") == f"Basic {self._token}":
            return self._reply
        return Reply(401, body="<title>Acesso negado</title>",
                     headers=(("WWW-Authenticate", f'Basic realm="{self._realm}"'),))


class HttpServer:
    """An HTTP/1.1 server on an ephemeral loopback port with a table of routes.

    Paths are matched without their query; a path missing from the table gets 404. A route
    may be a Reply or Replies, and may be changed while the server runs.
    """

    def __init__(self, routes, port=0, wrap=None, host="127.0.0.1"):
        self._routes = dict(routes)
        self._lock = threading.Lock()
        self._requests = []
        self._httpd = _ThreadingServer((host, port), _Handler)
        if wrap:
            self._httpd.socket = wrap(self._httpd.socket)
        self._httpd.owner = self
        self.port = self._httpd.server_address[1]
        self.base = f"http://{host}:{self.port}"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def url(self, path):
        return self.base + path

    def route(self, path):
        with self._lock:
            reply = self._routes.get(path.split("?", 1)[0], Reply(404, "text/plain", "not found"))
        return reply.next() if isinstance(reply, Replies) else reply

    def set_route(self, path, reply):
        with self._lock:
            self._routes[path] = reply

    def record(self, request):
        with self._lock:
            self._requests.append(request)

    @property
    def requests(self):
        with self._lock:
            return list(self._requests)

    def paths(self):
        return [r.path for r in self.requests]

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()


@dataclass
class Connection:
    accepted_at: float
    closed_at: float | None = None
    received: bytes = b""


class SilentPeer:
    """Accepts connections, reads whatever arrives and never answers.

    It records when each connection was accepted and when the client gave up on it.
    """

    def __init__(self, port=0):
        self._lock = threading.Lock()
        self._connections = []
        self._stop = threading.Event()
        self._sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._sock.bind(("127.0.0.1", port))
        self._sock.listen(16)
        self._sock.settimeout(0.2)
        self.port = self._sock.getsockname()[1]
        self.base = f"http://127.0.0.1:{self.port}"
        self._thread = threading.Thread(target=self._accept_loop, daemon=True)
        self._thread.start()

    def _accept_loop(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except (socket.timeout, OSError):
                continue
            record = Connection(time.monotonic())
            with self._lock:
                self._connections.append(record)
            threading.Thread(target=self._drain, args=(conn, record), daemon=True).start()

    def _drain(self, conn, record):
        conn.settimeout(0.2)
        with conn:
            while not self._stop.is_set():
                try:
                    chunk = conn.recv(4096)
                except socket.timeout:
                    continue
                except OSError:
                    chunk = b""
                if not chunk:
                    record.closed_at = time.monotonic()
                    return
                record.received += chunk

    @property
    def connections(self):
        with self._lock:
            return list(self._connections)

    def close(self):
        self._stop.set()
        self._sock.close()
        self._thread.join(timeout=2)


PAPEL_PATH = "/api/papel"


def zev_server(papel_reply, pages=None, host="127.0.0.1"):
    """A fake ZEV server whose /api/papel gives papel_reply, plus optional extra pages; on
    another loopback address when host says so."""
    routes = {PAPEL_PATH: papel_reply, "/": Reply(body="<title>Servidor ZEV</title>")}
    routes.update(pages or {})
    return HttpServer(routes, host=host)


class ServerPool:
    """Creates servers on demand for one test and closes all of them afterwards."""

    def __init__(self):
        self._servers = []

    def http(self, routes, port=0, wrap=None, host="127.0.0.1"):
        """An HttpServer; on a given port (a server that comes back), with its listening
        socket wrapped (TLS), or on another loopback address (127.0.0.2)."""
        server = HttpServer(routes, port, wrap, host)
        self._servers.append(server)
        return server

    def zev(self, papel_reply, pages=None, host="127.0.0.1"):
        server = zev_server(papel_reply, pages, host)
        self._servers.append(server)
        return server

    def silent(self, port=0):
        peer = SilentPeer(port)
        self._servers.append(peer)
        return peer

    def close(self):
        for server in self._servers:
            server.close()
        self._servers.clear()
