"""Pop-up routing in the real app: one secondary window per pop-up label ("j" and the path of
the requested address), reused by navigating it; otherwise a new window of 1600 x 950."""

import pytest

from harness.pointer import click_element, run_at_click
from harness.servers import Reply
from harness.xserver import wait_until

# Each page is titled by its path and query, so that its X window can be told apart.
TITLED = "<title>{}</title><script>document.title = location.pathname + location.search;" \
         "</script>"
PATHS = ["/", "/x", "/y", "/Relatorio", "/relatorio", "/links.html"]

LINKS = """<title>/links.html</title>
<style>a { display: block; margin: 20px; font: 24px sans-serif; }</style>
<a id="blank" target="_blank" href="/x?via=blank">_blank</a>
<a id="nomeado" target="alvo" href="/y?via=nomeado">nomeado</a>
<script>addEventListener("mousemove", (e) => { window.ponteiro = [e.clientX, e.clientY]; });
</script>"""


def site_routes():
    routes = {p: Reply(body=TITLED.format(p)) for p in PATHS}
    routes["/links.html"] = Reply(body=LINKS)
    return routes


@pytest.fixture
def sites(servers):
    return servers.http(site_routes()), servers.http(site_routes())


OPEN = "return window.open(arguments[0], 'alvo') !== null"


def open_from(page, url, features=""):
    """window.open from the current window; True when a window object came back."""
    return page.script("return window.open(arguments[0], 'alvo', arguments[1]) !== null", url,
                       features)


def location_in(page, handle):
    return page.in_window(handle, page.location)


def wait_location_in(page, handle, url):
    return wait_until(lambda: location_in(page, handle) == url, 10,
                      what=f"the window to show {url}")


def x_window(screen, title):
    return wait_until(lambda: screen.windows_named(title), 10, what=f"a window named {title!r}")[0]


def test_same_path_reuses_the_window_whatever_the_query_and_the_server(page, sites, screen,
                                                                        title_watcher):
    a, b = sites
    page.go(a.url("/"))
    assert open_from(page, "/x?y=1")
    (jx,) = page.wait_handles(2)[1:]
    wait_location_in(page, jx, a.url("/x?y=1"))
    assert page.in_window(jx, page.viewport) == (1600, 950)
    window = x_window(screen, "/x?y=1")
    assert title_watcher.names(window)[0] == "ZEV", title_watcher.names(window)

    assert open_from(page, "/y")  # covers jx and takes the focus
    x_window(screen, "/y")
    assert page.wait_handles(3)

    assert not open_from(page, b.url("/x?y=2#fim"))
    wait_location_in(page, jx, b.url("/x?y=2#fim"))
    wait_until(lambda: screen.toplevels()[-1] == window and screen.focused() == window, 5,
               what="the reused window to come to the front with the focus")
    assert screen.name(window) == "/x?y=2"
    assert len(page.handles()) == 3


def test_windows_by_label(page, sites, screen, sandbox):
    a, b = sites
    page.go(a.url("/links.html"))
    main = x_window(screen, "/links.html")
    # (address, whether a window object comes back, windows besides the main one)
    steps = [(a.url("/"), True, 1), (a.base, False, 1), (b.url("/"), False, 1),
             (a.url("/Relatorio"), True, 2), (a.url("/relatorio"), True, 3),
             ("about:blank", True, 4), ("about:blank", True, 5)]
    for url, opened, count in steps:
        # At the operator's click, as a page's button does: windows opened without one are
        # paced.
        assert run_at_click(page, screen, sandbox.env(), main, OPEN, url) == opened, url
        assert len(page.wait_handles(1 + count)) == 1 + count, url
    locations = sorted(location_in(page, h) for h in page.others())
    assert locations == sorted([b.url("/"), a.url("/Relatorio"), a.url("/relatorio"),
                                "about:blank", "about:blank"])


def test_requested_size_is_replaced_and_requested_position_kept(page, sites, screen):
    a, _ = sites
    page.go(a.url("/"))
    assert open_from(page, "/x", "width=300,height=200,left=150,top=120")
    (jx,) = page.wait_handles(2)[1:]
    window = x_window(screen, "/x")
    assert page.in_window(jx, page.viewport) == (1600, 950)
    wait_until(lambda: screen.geometry(window)[:2] == (150, 120), 5,
               what="the window at the requested position")


def test_a_closed_window_is_made_anew_and_a_window_may_navigate_itself(page, sites, screen):
    a, _ = sites
    page.go(a.url("/"))
    assert open_from(page, "/x?n=1")
    (first,) = page.wait_handles(2)[1:]
    screen.delete(x_window(screen, "/x?n=1"))
    page.wait_handles(1)

    assert open_from(page, "/x?n=2")
    page.wait_handles(2)
    (second,) = page.others()  # the driver lists windows in no set order
    assert second != first
    wait_location_in(page, second, a.url("/x?n=2"))

    # The jx page asks for /x itself: its own window goes there, nothing opens.
    assert not page.in_window(second, lambda: open_from(page, "/x?n=3"))
    wait_location_in(page, second, a.url("/x?n=3"))
    assert len(page.handles()) == 2


def test_an_empty_window_takes_the_label_of_the_page_it_goes_to(page, sites, screen, sandbox):
    a, _ = sites
    page.go(a.url("/"))
    main = x_window(screen, "/")
    assert open_from(page, "/x?n=1")
    (jx,) = page.wait_handles(2)[1:]
    # Filled in by the page: another window for /x beside the first, then the only /y window.
    page.script("const w = window.open(); w.location = '/x?n=2';"
                "const v = window.open(); v.location = '/y?n=1';")
    handles = page.wait_handles(4)
    wait_location_in(page, jx, a.url("/x?n=1"))
    (y,) = [h for h in handles if location_in(page, h) == a.url("/y?n=1")]
    # At a click (a fourth window without one would be paced): the filled-in window is jy now.
    assert not run_at_click(page, screen, sandbox.env(), main, OPEN, "/y?n=2")
    wait_location_in(page, y, a.url("/y?n=2"))
    assert len(page.handles()) == 4


def test_popups_of_popups_and_a_scriptable_window_object(page, sites):
    a, _ = sites
    page.go(a.url("/"))
    opened = page.driver.execute_async_script("""
        const done = arguments[0];
        const w = window.open('/x?de=principal');
        const wait = () => {
          try {
            if (w.location.pathname === '/x' && w.document.readyState === 'complete')
              return done([w.document.title, w.opener === window]);
          } catch (e) {}
          setTimeout(wait, 50);
        };
        wait();""")
    assert opened == ["/x?de=principal", True]
    (jx,) = page.wait_handles(2)[1:]

    assert page.in_window(jx, lambda: open_from(page, "/y?de=jx"))
    handles = page.wait_handles(3)
    (jy,) = [h for h in handles if h not in (page.main, jx)]
    wait_location_in(page, jy, a.url("/y?de=jx"))


def click_link(page, screen, env, title, element_id):
    window = x_window(screen, title)
    screen.raise_(window)
    click_element(page, screen, env, window, element_id)


def test_blank_and_named_links_from_a_server_page(page, sites, screen, sandbox):
    a, _ = sites
    page.go(a.url("/links.html"))
    env = sandbox.env()
    click_link(page, screen, env, "/links.html", "blank")
    (jx,) = page.wait_handles(2)[1:]
    wait_location_in(page, jx, a.url("/x?via=blank"))

    page.in_window(jx, lambda: page.script("window.marca = 1"))
    click_link(page, screen, env, "/links.html", "blank")
    wait_until(lambda: page.in_window(jx, lambda: page.script("return window.marca")) is None,
               10, what="the _blank link to load again in its window")

    click_link(page, screen, env, "/links.html", "nomeado")
    handles = page.wait_handles(3)
    (jy,) = [h for h in handles if h not in (page.main, jx)]
    wait_location_in(page, jy, a.url("/y?via=nomeado"))


def test_a_minimised_window_is_navigated_and_stays_minimised(page, sites, screen):
    a, _ = sites
    page.go(a.url("/"))
    assert open_from(page, "/x?n=1")
    (jx,) = page.wait_handles(2)[1:]
    window = x_window(screen, "/x?n=1")
    screen.minimize(window)
    wait_until(lambda: not screen.mapped(window), 5, what="the window to be minimised")

    assert not open_from(page, "/x?n=2")
    wait_location_in(page, jx, a.url("/x?n=2"))
    page.driver.execute_async_script("setTimeout(arguments[0], 500)")
    assert not screen.mapped(window)
    assert len(page.handles()) == 2
