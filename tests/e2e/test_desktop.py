"""The operator's everyday moments at a real desktop: the app started plainly (no
automation) under openbox, typed into with real keys and clicked with the real pointer, and
watched from outside (window titles, the requests a loopback server receives)."""

import pytest

from harness.app import LOCAL_TITLE
from harness.servers import PAPEL_PATH, json_reply
from harness.xserver import wait_until

SERVER_TITLE = "Servidor ZEV"


@pytest.fixture
def gc_server(servers):
    return servers.zev(json_reply({"papel": "gc"}))


@pytest.mark.parametrize("desk", ["openbox", "bare"], indirect=True)
def test_an_address_typed_at_start_opens_the_server(desk, gc_server):
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{gc_server.port}")
    desk.key("Return")
    desk.window(app, SERVER_TITLE)
    assert PAPEL_PATH in gc_server.paths()
