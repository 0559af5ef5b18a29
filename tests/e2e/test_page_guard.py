"""A server page cannot use pop-up reuse to reach another window: a reused window only loads
web addresses and the empty page, and the app's own pages never open in a pop-up."""

import time

import pytest

from harness.servers import Reply
from harness.xserver import wait_until

ZEVX = "<title>zevx</title><script>document.cookie = 'segredo=1';</script><p>zevx</p>"

# Each address has the label of the /zevx window (jzevx). Run in the pop-up, the script would
# retitle it; loaded there, the other two would replace its page.
ATTACKS = [
    "javascript:'zevx'?void(document.title='tomado:'+document.cookie):0",
    "data:,zevx",
    "zev://localhost/zevx?escolher=1",
]


@pytest.fixture
def server(servers):
    return servers.http({"/": Reply(body="<title>inicio</title>"), "/zevx": Reply(body=ZEVX)})


def open_from(page, *url):
    """window.open with the address given, or with none at all."""
    return page.script("return window.open(...arguments) !== null", *url)


def title_in(page, handle):
    return page.in_window(handle, lambda: page.script("return document.title"))


@pytest.mark.parametrize("attack", ATTACKS, ids=["javascript", "data", "local-page"])
def test_reuse_loads_no_other_scheme_into_the_open_window(page, server, attack):
    page.go(server.url("/"))
    assert open_from(page, "/zevx")
    (jzevx,) = page.wait_handles(2)[1:]
    wait_until(lambda: title_in(page, jzevx) == "zevx", 10, what="the pop-up's page")

    assert not open_from(page, attack)
    time.sleep(1.5)  # what the request would have done has had its time
    assert len(page.handles()) == 2
    assert title_in(page, jzevx) == "zevx"
    assert page.in_window(jzevx, page.location) == server.url("/zevx")


def test_window_open_without_an_address_opens_the_empty_page_never_the_chooser(page, server):
    page.go(server.url("/"))
    assert open_from(page)
    (jblank,) = page.wait_handles(2)[1:]
    assert open_from(page, "")  # every empty page is a window of its own
    time.sleep(1.5)
    assert len(page.handles()) == 3
    assert page.in_window(jblank, page.location) == "about:blank"
    assert title_in(page, jblank) == ""
    # The chooser's bridge is not there to call.
    assert page.in_window(jblank, lambda: page.script(
        "return typeof localStorage === 'undefined' || localStorage.getItem('zev-servidores')"
    )) is None
