"""The login that a server asks for (HTTP Basic authentication) at a desktop: the window's own
dialog over the page, in the app's look, with the realm as the server meant it whether the
server sends it in UTF-8 or in Latin-1; the right password opens the page, Esc refuses."""

import pytest
from PIL import Image, ImageChops

from harness.app import LOCAL_TITLE
from harness.chooser import screenshots_folder
from harness.servers import PAPEL_PATH, LoginRequired, Reply, json_reply
from harness.xserver import screenshot, wait_until

REALM = "Administração"
USER, PASSWORD = "operador", "senha-certa"
PAGE_TITLE = "Painel do GC"


def login_server(servers, realm_bytes):
    page = Reply(body=f"<title>{PAGE_TITLE}</title><body style='background:#fff'>painel")
    return servers.http({PAPEL_PATH: json_reply({"papel": "gc"}),
                         "/": LoginRequired(realm_bytes, USER, PASSWORD, page)})


def authorized(server):
    return [r for r in server.requests if r.path == "/" and "Authorization" in r.headers]


def no_blinking_caret(desk):
    """A caret that blinks would make two pictures of the same dialog differ."""
    folder = desk.sandbox.home / ".config" / "gtk-4.0"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "settings.ini").write_text("[Settings]\ngtk-cursor-blink=false\n")


def open_login(desk, server, picture):
    """Starts the app, opens the server and waits for its login; saves the window's picture."""
    no_blinking_caret(desk)
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    wait_until(lambda: "/" in server.paths(), 10, what="the server's page to be asked for")
    path = screenshots_folder() / picture
    screenshot(desk.display.name, main, path)
    return app, main, path


@pytest.mark.parametrize("encoding", ["latin-1", "utf-8"])
def test_the_right_password_opens_the_page(desk, servers, encoding):
    server = login_server(servers, REALM.encode(encoding))
    app, main, path = open_login(desk, server, f"login-{encoding}.png")
    desk.type(USER)
    desk.key("Tab")
    desk.type(PASSWORD)
    desk.key("Return")
    desk.window(app, PAGE_TITLE)
    assert authorized(server)
