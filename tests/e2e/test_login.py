"""The login that a server asks for (HTTP Basic authentication) at a desktop: the window's own
dialog over the page, in the app's look, with the realm as the server meant it whether the
server sends it in UTF-8 or in Latin-1; the right password opens the page."""

import time

from harness.app import LOCAL_TITLE
from harness.chooser import screenshots_folder
from harness.overlay import window_image
from harness.servers import PAPEL_PATH, LoginRequired, Reply, json_reply
from harness.xserver import wait_until

REALM = "Administração"
USER, PASSWORD = "operador", "senha-certa"
PAGE_TITLE = "Painel do GC"


def login_server(servers, realm_bytes, port=0):
    page = Reply(body=f"<title>{PAGE_TITLE}</title><body style='background:#fff'>painel")
    return servers.http({PAPEL_PATH: json_reply({"papel": "gc"}),
                         "/": LoginRequired(realm_bytes, USER, PASSWORD, page)}, port=port)


def authorized(server):
    return [r for r in server.requests if r.path == "/" and "Authorization" in r.headers]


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


def log_in(desk, server, name, reference=None):
    """Opens the server in a fresh app, waits for its login (the same picture as reference,
    when given), logs in and sees the page. Returns the login's picture."""
    app = desk.start(fresh_env(desk, name), name=name)
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    wait_until(lambda: "/" in server.paths(), 10, what="the server's page to be asked for")

    def picture():
        """The dialog's picture once it has settled (the same twice, half a second apart)."""
        first = dialog_picture(window_image(desk.display.name, main))
        time.sleep(0.5)
        shot = dialog_picture(window_image(desk.display.name, main))
        if first.tobytes() != shot.tobytes() or first.getcolors(1) is not None:
            return None
        return shot if reference is None or shot.tobytes() == reference.tobytes() else None

    shot = wait_until(picture, 15, what="the login, with the realm as in UTF-8")
    shot.save(screenshots_folder() / f"login-{name}.png")
    desk.type(USER)
    desk.key("Tab")
    desk.type(PASSWORD)
    desk.key("Return")
    desk.window(app, PAGE_TITLE)
    assert authorized(server)
    app.stop()
    return shot


def test_the_login_shows_a_latin1_realm_as_the_same_text_and_opens_the_page(desk, servers):
    utf8 = login_server(servers, REALM.encode("utf-8"))
    reference = log_in(desk, utf8, "utf-8")
    port = utf8.port
    utf8.close()
    latin1 = login_server(servers, REALM.encode("latin-1"), port=port)  # the same server name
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
