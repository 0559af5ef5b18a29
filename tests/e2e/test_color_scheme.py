"""Server pages follow the desktop's colour preference (`prefers-color-scheme`), as GTK's
settings give it; the app's own widgets stay dark whatever the desktop prefers (test_look)."""

import pytest

from conftest import driven_app
from harness.app import Sandbox
from harness.servers import Reply
from harness.xserver import wait_until

PAGE = "<title>tela</title><body style='margin:0;background:#fff'>"
PREFERS_DARK = "return matchMedia('(prefers-color-scheme: dark)').matches"


@pytest.mark.parametrize("desktop_prefers_dark", [False, True], ids=["light", "dark"])
def test_server_pages_see_the_desktops_preference(tmp_path, xdisplay, zev_gc, servers,
                                                  desktop_prefers_dark):
    box = Sandbox(tmp_path, xdisplay).create()
    settings = box.home / ".config" / "gtk-4.0" / "settings.ini"
    settings.parent.mkdir(parents=True)
    settings.write_text("[Settings]\ngtk-application-prefer-dark-theme="
                        f"{'true' if desktop_prefers_dark else 'false'}\n")
    site = servers.http({"/": Reply(body=PAGE)})
    try:
        with driven_app(box, zev_gc) as page:
            page.go(site.url("/"))
            wait_until(lambda: page.script("return document.title") == "tela", 10,
                       what="the server's page")
            assert page.script(PREFERS_DARK) == desktop_prefers_dark
    finally:
        box.remove()
