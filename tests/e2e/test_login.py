"""The login that a server asks for (HTTP Basic authentication) at a desktop: the window's own
dialog over the page, in the app's look, with the realm as the server sent it in UTF-8 and no
realm at all when the engine could not read it (Latin-1); the right password opens the page,
however long the operator takes, and the app sends the server no request of its own."""

import base64
import socket
import threading
import time

from harness.app import LOCAL_TITLE
from harness.chooser import screenshots_folder
from harness.overlay import window_image
from harness.servers import PAPEL_PATH, LoginRequired, Reply, json_reply
from harness.xserver import wait_until, xdotool

REALM = "Administração"
USER, PASSWORD = "operador", "senha-certa"
PAGE_TITLE = "Painel do GC"


def login_server(servers, realm_bytes, port=0):
    page = Reply(body=f"<title>{PAGE_TITLE}</title><body style='background:#fff'>painel")
    return servers.http({PAPEL_PATH: json_reply({"papel": "gc"}),
                         "/": LoginRequired(realm_bytes, USER, PASSWORD, page)}, port=port)


def authorized(server, path="/"):
    return [r for r in server.requests if r.path == path and "Authorization" in r.headers]


def fresh_env(desk, name):
    """The desk's environment with a home of its own, where the caret does not blink (a
    blinking caret would make two pictures of the same dialog differ)."""
    home = desk.sandbox.root / name
    gtk = home / ".config" / "gtk-4.0"
    gtk.mkdir(parents=True)
    (gtk / "settings.ini").write_text("[Settings]\ngtk-cursor-blink=false\n")
    return desk.env(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                    XDG_DATA_HOME=str(home / ".local" / "share"),
                    XDG_CACHE_HOME=str(home / ".cache"))


def dialog_picture(image):
    """The middle of the window, where the login's card shows its heading, realm and user."""
    w, h = image.size
    return image.crop((w // 2 - 200, h // 2 - 100, w // 2 + 200, h // 2 + 100))


def settled_login(desk, main, name, reference=None, what="the login"):
    """The login's picture once it has settled (the same twice, half a second apart, and not
    the plain page), the same as reference when given; saved for the record."""
    def picture():
        first = dialog_picture(window_image(desk.display.name, main))
        time.sleep(0.5)
        shot = dialog_picture(window_image(desk.display.name, main))
        if first.tobytes() != shot.tobytes() or first.getcolors(1) is not None:
            return None
        return shot if reference is None or shot.tobytes() == reference.tobytes() else None

    shot = wait_until(picture, 15, what=what)
    shot.save(screenshots_folder() / f"login-{name}.png")
    return shot


def open_server(desk, server, name):
    """A fresh app at a desk, typed to the server's address; returns it and its main window."""
    app = desk.start(fresh_env(desk, name), name=name)
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    return app, main


def log_in(desk, server, name, reference=None):
    """Opens the server in a fresh app, waits for its login (the same picture as reference,
    when given), logs in and sees the page. Returns the login's picture."""
    app, main = open_server(desk, server, name)
    wait_until(lambda: "/" in server.paths(), 10, what="the server's page to be asked for")
    shot = settled_login(desk, main, name, reference, "the login, with the realm as expected")
    desk.type(USER)
    desk.key("Tab")
    desk.type(PASSWORD)
    desk.key("Return")
    desk.window(app, PAGE_TITLE)
    assert authorized(server)
    app.stop()
    return shot


def test_the_login_shows_a_utf8_realm_leaves_a_latin1_one_out_and_opens_the_page(desk, servers):
    utf8 = login_server(servers, REALM.encode("utf-8"))
    with_realm = log_in(desk, utf8, "utf-8")
    port = utf8.port
    utf8.close()
    # The same server name each time, so that only the realm can differ.
    without = login_server(servers, b"", port=port)
    reference = log_in(desk, without, "sem-realm")
    assert reference.tobytes() != with_realm.tobytes()
    without.close()
    latin1 = login_server(servers, REALM.encode("latin-1"), port=port)
    log_in(desk, latin1, "latin-1", reference)


def test_a_wrong_password_asks_again_and_esc_shows_the_servers_refusal(desk, servers):
    server = login_server(servers, REALM.encode("utf-8"))
    app = desk.start(fresh_env(desk, "recusa"), name="recusa")
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    wait_until(lambda: "/" in server.paths(), 10, what="the server's page to be asked for")
    time.sleep(0.5)  # the login takes the keyboard once it is on screen
    desk.type(USER)
    desk.key("Tab")
    desk.type("senha-errada")
    desk.key("Return")
    wait_until(lambda: authorized(server), 10, what="the wrong password to be sent")
    time.sleep(0.5)  # asked again
    desk.key("Escape")
    desk.window(app, "Acesso negado")
    assert len(authorized(server)) == 1


NO_RESPONSE_SECONDS = 15
LINK_PAGE = ("<title>{title}</title><body style='margin:0;background:#fff'>"
             "<a href='{href}' style='display:block;height:100vh'>entrar</a>")


def click_link(desk, main):
    """A real click in the middle of the page, which its one link covers."""
    x, y, width, height = desk.screen.geometry(main)
    screen_width, screen_height = desk.screen_size()
    xdotool(desk.xenv, "mousemove", str(screen_width - 1), str(screen_height - 1))  # from afar
    time.sleep(0.5)  # the page's first paint
    desk.click(x + width // 2, y + height // 2)


def test_the_login_waits_for_an_operator_who_takes_longer_than_a_silent_server_gets(desk,
                                                                                     servers):
    painel = Reply(body=f"<title>{PAGE_TITLE}</title><body>painel")
    server = servers.http({PAPEL_PATH: json_reply({"papel": "gc"}),
                           "/": Reply(body=LINK_PAGE.format(title="Início", href="/painel")),
                           "/painel": LoginRequired(REALM.encode(), USER, PASSWORD, painel)})
    app, main = open_server(desk, server, "espera")
    desk.window(app, "Início")
    click_link(desk, main)
    settled_login(desk, main, "espera")
    # The operator looks the password up, for longer than the 15 s that the window gives a
    # server that does not answer (counted from the click, in whole seconds): this wait is the
    # case itself.
    time.sleep(NO_RESPONSE_SECONDS + 2)
    desk.type(USER)
    desk.key("Tab")
    desk.type(PASSWORD)
    desk.key("Return")
    desk.window(app, PAGE_TITLE)
    assert authorized(server, "/painel")
    assert not [t for t in desk.titles.names(main) if "sem resposta" in t]
    app.stop()


class HeadLog:
    """A loopback HTTP/1.1 server that logs the head of every request it receives, however it
    is written: a head with an empty line inside is two requests. It answers by raw path."""

    def __init__(self, answer):
        self._answer = answer  # (path, headers) -> (status, extra header lines, body)
        self._lock = threading.Lock()
        self._heads = []
        self._sock = socket.socket()
        self._sock.bind(("127.0.0.1", 0))
        self._sock.listen(16)
        self.port = self._sock.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    @property
    def heads(self):
        """(request line, headers by lower-case name) of each request, in order."""
        with self._lock:
            return list(self._heads)

    def _accept(self):
        while True:
            try:
                conn, _ = self._sock.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        buffer = b""
        with conn:
            conn.settimeout(60)
            for _ in range(1000):
                while b"\r\n\r\n" not in buffer:
                    try:
                        data = conn.recv(65536)
                    except OSError:
                        return
                    if not data:
                        return
                    buffer += data
                head, buffer = buffer.split(b"\r\n\r\n", 1)
                line, *fields = head.decode("latin-1").split("\r\n")
                headers = {}
                for field in fields:
                    name, _, value = field.partition(":")
                    headers[name.strip().lower()] = value.strip()
                with self._lock:
                    self._heads.append((line, headers))
                parts = line.split(" ")
                status, extra, body = self._answer(parts[1] if len(parts) > 1 else "", headers)
                reply = (f"HTTP/1.1 {status} X\r\nContent-Length: {len(body)}\r\n"
                         "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                         ).encode() + extra + b"\r\n" + body
                try:
                    conn.sendall(reply)
                except OSError:
                    return

    def close(self):
        self._sock.close()


# The page that links to the login: its address, read back without its escapes, would end a
# request's head and start a second one.
SPLIT_PATH = "/inicio%20HTTP/1.1%0d%0aHost:%20x%0d%0a%0d%0aGET%20/dividido"


def test_a_login_reached_by_a_link_sends_nothing_of_the_apps_own_and_shows_no_lost_realm(desk):
    token = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
    realm = {"bytes": b""}

    def answer(path, headers):
        if path == PAPEL_PATH:
            return 200, b"", b'{"papel": "gc"}'
        if path == "/":
            return 302, f"Location: {SPLIT_PATH}\r\n".encode(), b""
        if path.lower() == SPLIT_PATH.lower():
            return 200, b"", LINK_PAGE.format(title="Início", href="/admin").encode()
        if path == "/admin" and headers.get("authorization") == token:
            return 200, b"", f"<title>{PAGE_TITLE}</title><body>painel".encode()
        if path == "/admin":
            return 401, b'WWW-Authenticate: Basic realm="' + realm["bytes"] + b'"\r\n', b""
        return 404, b"", b""

    server = HeadLog(answer)
    try:
        shots = {}
        # Without a realm first, at the same address: the picture of a realm left out.
        for name, realm_bytes in [("link-sem-realm", b""),
                                  ("link-latin-1", REALM.encode("latin-1"))]:
            realm["bytes"] = realm_bytes
            app, main = open_server(desk, server, name)
            desk.window(app, "Início")
            click_link(desk, main)
            shots[name] = settled_login(desk, main, name, shots.get("link-sem-realm"),
                                        "the login, without the realm it could not read")
            desk.type(USER)
            desk.key("Tab")
            desk.type(PASSWORD)
            desk.key("Return")
            desk.window(app, PAGE_TITLE)
            app.stop()
    finally:
        server.close()

    heads = server.heads
    engine = [h for line, h in heads if line == "GET / HTTP/1.1"]
    assert engine and engine[0].get("user-agent")
    agent = engine[0]["user-agent"]
    for line, headers in heads:
        if line.startswith(f"GET {PAPEL_PATH} "):
            continue  # the chooser's probe of the address typed, with a User-Agent of its own
        method, path, version = line.split(" ")
        assert (method, version) == ("GET", "HTTP/1.1") and path != "/dividido", \
            f"a request was split: {line!r}"
        assert headers.get("user-agent") == agent, f"not the engine's request: {line!r}"
