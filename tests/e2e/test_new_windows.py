"""The initialization script on server pages: scripted openings and clicks on links with a
named target become new-window requests; everything else is left to the web view. Requests for
different paths get windows of their own (the routing itself: test_popups.py).

Clicks are real X pointer clicks (xdotool) at the link's position on the screen.
"""

import time

import pytest

from harness.pointer import click_element, run_at_click
from harness.servers import Reply
from harness.xserver import wait_until

LINKS_PAGE = """<!doctype html><title>Links</title>
<style>a, span { display: block; margin: 6px; padding: 6px; font: 18px sans-serif; }</style>
<a id="nomeado" target="alvo" href="/destino.html?via=nomeado">nomeado</a>
<a id="aninhado" target="outro" href="destino.html?via=aninhado"><span id="dentro">dentro</span></a>
<a id="self" target="_self" href="/destino.html?via=self">_self</a>
<a id="top" target="_top" href="/destino.html?via=top">_top</a>
<a id="parent" target="_parent" href="/destino.html?via=parent">_parent</a>
<a id="blank" target="_blank" href="/destino.html?via=blank">_blank</a>
<a id="sem-alvo" href="/destino.html?via=sem-alvo">sem alvo</a>
<a id="sem-href" target="alvo">sem href</a>
<a id="prevenido" target="alvo" href="/destino.html?via=prevenido">prevenido</a>
<script>
  // Runs before the document's own capture listeners: an earlier listener that prevents.
  addEventListener("click", (e) => {
    if (e.target.closest("#prevenido")) e.preventDefault();
  }, true);
  // Runs last: records what reached the page, then stops the web view's own handling so
  // that a click that was left alone changes nothing.
  window.cliques = [];
  function anotar(e) {
    const a = e.target.closest("a");
    cliques.push({tipo: e.type, id: a && a.id, prevenido: e.defaultPrevented, botao: e.button,
                  ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey, meta: e.metaKey});
    e.preventDefault();
  }
  addEventListener("click", anotar);
  addEventListener("auxclick", anotar);
  addEventListener("contextmenu", (e) => e.preventDefault());
  addEventListener("mousemove", (e) => { window.ponteiro = [e.clientX, e.clientY]; });
</script>"""


@pytest.fixture
def site(servers):
    # One page per scripted opening, so that each one gets a window of its own path.
    return servers.http({
        "/links.html": Reply(body=LINKS_PAGE),
        "/destino.html": Reply(body="<title>Destino</title>"),
        **{f"/destino{i}.html": Reply(body="<title>Destino</title>") for i in range(8)},
    })


def open_links(page, site):
    page.go(site.url("/links.html"))
    return site.url("/links.html")


def new_window_locations(page, count):
    """(address, window.name) of each window besides the first, once it has loaded."""
    page.wait_handles(1 + count)

    def describe():
        wait_until(lambda: page.location() != "about:blank", 10, what="the new window's page")
        return page.location(), page.script("return window.name")

    return sorted(page.in_window(handle, describe) for handle in page.others())


TARGETS = ["alvo", "_self", "_top", "_parent", "_blank", "", "alvo"]


def test_every_scripted_opening_becomes_a_new_window(page, site, screen, sandbox):
    links = open_links(page, site)
    # Each at an operator's click, as a page's button does: windows opened without one are
    # paced, and one click opens one window.
    wid = links_window(screen)
    opened = [run_at_click(page, screen, sandbox.env(), wid, """
        return window.open('/destino' + arguments[0] + '.html?aberta=1', arguments[1]) !== null;
        """, i, alvo) for i, alvo in enumerate(TARGETS)]
    assert opened == [True] * len(TARGETS)

    expected = sorted((site.url(f"/destino{i}.html?aberta=1"), "") for i in range(len(TARGETS)))
    assert new_window_locations(page, len(TARGETS)) == expected
    assert page.location() == links


def test_the_script_runs_again_after_a_reload_and_defines_no_names(page, site):
    links = open_links(page, site)
    page.driver.refresh()
    assert page.script("return [typeof abrir, typeof url, typeof recursos, typeof _nome]") == [
        "undefined"] * 4
    page.script("window.open('/destino.html?depois=1', '_self')")
    assert new_window_locations(page, 1) == [(site.url("/destino.html?depois=1"), "")]
    assert page.location() == links


def test_an_opening_of_nothing_in_self_gives_the_page_its_own_window(page, site):
    open_links(page, site)
    assert page.script("return [window.open('', '_self'), window.open(undefined, '_self')]"
                       ".every((w) => w === window)")
    time.sleep(1)
    assert len(page.handles()) == 1
    # Without "_self" the empty page is a new window, as before.
    assert page.script("return window.open('', 'alvo') !== window")
    page.wait_handles(2)


def links_window(screen):
    # The title reaches X a moment after the page has loaded.
    return wait_until(lambda: screen.windows_named("Links"), 10, what="the links window")[0]


def click_link(page, screen, env, element_id, button=1, modifiers=()):
    window = links_window(screen)
    click_element(page, screen, env, window, element_id, button, modifiers)


# (element, button, modifier keys, opens a new window)
CLICKS = {
    "named-target": ("nomeado", 1, (), True),
    "inside-named-link": ("dentro", 1, (), True),
    "ctrl": ("nomeado", 1, ("ctrl",), False),
    "shift": ("nomeado", 1, ("shift",), False),
    "alt": ("nomeado", 1, ("alt",), False),
    "meta": ("nomeado", 1, ("meta",), False),
    "middle-button": ("nomeado", 2, (), False),
    "right-button": ("nomeado", 3, (), False),
    "_self": ("self", 1, (), False),
    "_top": ("top", 1, (), False),
    "_parent": ("parent", 1, (), False),
    "_blank": ("blank", 1, (), False),
    "no-target": ("sem-alvo", 1, (), False),
    "no-href": ("sem-href", 1, (), False),
    "already-prevented": ("prevenido", 1, (), False),
}

MODIFIER_FLAGS = ("ctrl", "shift", "alt", "meta")


def script_click(page, element_id, meta):
    page.script("""document.getElementById(arguments[0]).dispatchEvent(new MouseEvent("click",
                     {bubbles: true, cancelable: true, view: window, button: 0,
                      metaKey: arguments[1]}))""", element_id, meta)


def meta_click(page, element_id):
    """Xvfb's keyboard has no key that GTK reports as Meta (its Meta_L shares the Alt
    modifier), so this one click is a script event; see the test below for why that is
    enough."""
    script_click(page, element_id, meta=True)


def test_a_script_click_on_a_named_link_is_taken_over_like_a_real_one(page, site):
    links = open_links(page, site)
    script_click(page, "nomeado", meta=False)
    assert page.script("return window.cliques")[0]["prevenido"]
    assert new_window_locations(page, 1) == [(site.url("/destino.html?via=nomeado"), "")]
    assert page.location() == links


@pytest.mark.parametrize("element, button, modifiers, opens", CLICKS.values(), ids=CLICKS.keys())
def test_link_clicks(page, site, screen, sandbox, element, button, modifiers, opens):
    links = open_links(page, site)
    if "meta" in modifiers:
        meta_click(page, element)
    else:
        click_link(page, screen, sandbox.env(), element, button, modifiers)

    clicks = wait_until(lambda: page.script("return window.cliques"), 15,
                        what="the click to reach the page")
    (seen,) = clicks
    for flag in MODIFIER_FLAGS:
        assert seen[flag] == (flag in modifiers), f"modifiers that reached the page: {seen}"
    assert seen["botao"] == button - 1

    if opens:
        link = page.script("return document.getElementById(arguments[0]).closest('a').href",
                           element)
        assert seen["prevenido"], "the script did not take the click over"
        assert new_window_locations(page, 1) == [(link, "")]
    else:
        assert seen["prevenido"] == (element == "prevenido"), seen
        time.sleep(1)  # a new window would show up within this time
        assert page.handles() == [page.main]
    assert page.location() == links


def test_a_second_click_on_a_named_link_goes_to_the_window_of_the_first(page, site, screen,
                                                                        sandbox):
    open_links(page, site)
    click_link(page, screen, sandbox.env(), "nomeado")
    (popup,) = page.wait_handles(2)[1:]
    page.in_window(popup, lambda: page.script("window.marca = 1"))
    # The new window covers the first one; bring the first one back on top.
    screen.raise_(links_window(screen))
    click_link(page, screen, sandbox.env(), "nomeado")
    wait_until(lambda: page.in_window(popup, lambda: page.script("return window.marca")) is None,
               10, what="the window to load the link again")
    assert new_window_locations(page, 1) == [(site.url("/destino.html?via=nomeado"), "")]
