"""The browser keys of every window, as real X key events: they act on the window that has
the key, and only when the page has left the key alone."""

import time

import pytest

from conftest import driven_app
from harness.chooser import screenshots_folder
from harness.overlay import corner, dark_share, window_image
from harness.servers import Reply
from harness.xserver import click, wait_until, xdotool

BAR = 24  # the menu bar's height, on this machine's theme

# Records the keys that reach the document; a page of its own handles F5, Ctrl+F and Alt+Left
# itself.
PAGE = """<title>{title}</title>
<body style="margin:0;background:#fff">
<p><span id="m1">alfa</span> beta <span id="m2">alfa</span> gama <span id="m3">Alfa</span></p>
<input id="campo">
<script>
  window.teclas = [];
  addEventListener("keydown", (e) => {
    teclas.push(e.key);
    const proprio = e.key === "F5" || (e.ctrlKey && e.key === "f") ||
                    (e.altKey && e.key === "ArrowLeft");
    if (location.search.includes("proprio") && proprio) e.preventDefault();
  });
</script>"""


@pytest.fixture
def site(servers):
    return servers.http({p: Reply(body=PAGE.replace("{title}", p[1:]))
                         for p in ("/a", "/b", "/popup")})


def window_named(screen, title):
    return wait_until(lambda: screen.windows_named(title), 10, what=f"a window named {title!r}")[0]


def keys(screen, env, wid, *sequence):
    screen.raise_(wid)
    xdotool(env, "windowfocus", "--sync", str(wid))
    for key in sequence:
        xdotool(env, "key", key)


def mark(page):
    """Leaves a mark in the document that a reload removes."""
    page.script("window.marca = 1")


def marked(page):
    return page.script("return window.marca === 1")


def reloads(site, path):
    return sum(1 for p in site.paths() if p.split("?")[0] == path)


def test_f5_reloads_the_window_that_has_the_key(page, site, screen, sandbox):
    env = sandbox.env()
    page.go(site.url("/a"))
    main = window_named(screen, "a")
    page.script("window.open('/popup')")
    page.wait_handles(2)
    popup_window = window_named(screen, "popup")
    keys(screen, env, popup_window, "F5")
    wait_until(lambda: reloads(site, "/popup") == 2, 10, what="the pop-up to reload")
    assert reloads(site, "/a") == 1
    mark(page)
    keys(screen, env, main, "F5")
    wait_until(lambda: not marked(page), 10, what="the main window to reload")
    assert page.location() == site.url("/a") and reloads(site, "/popup") == 2


def test_alt_left_and_right_go_back_and_forward(page, site, screen, sandbox):
    env = sandbox.env()
    page.go(site.url("/a"))
    page.go(site.url("/b"))
    keys(screen, env, window_named(screen, "b"), "alt+Left")
    page.wait_location(site.url("/a"))
    keys(screen, env, window_named(screen, "a"), "alt+Right")
    page.wait_location(site.url("/b"))


def selected(page):
    return page.script("const s = getSelection();"
                       "return s.rangeCount ? [s.toString(), s.anchorNode.parentElement.id] : null")


def find_bar_shown(screen, wid):
    image = window_image(screen.display_name, wid)
    left, _, right, bottom = corner(image, 300, 80, bottom=False)
    return dark_share(image, (left, 28, right, bottom)) > 0.3  # below the (dark) menu bar


def count_shown(screen, wid):
    """Whether the find bar shows text between its field and its buttons."""
    image = window_image(screen.display_name, wid).convert("L")
    w = image.size[0]
    return sum(1 for p in image.crop((w - 260, 30, w - 140, 65)).getdata() if p > 200) >= 20


def count_picture(screen, wid):
    """The pixels of the find bar's count text."""
    image = window_image(screen.display_name, wid).convert("L")
    w = image.size[0]
    return image.crop((w - 318, 30, w - 140, 65)).tobytes()


def marked_words(screen, wid):
    """How many of the page's words (m1, beta, m2, gama, m3 on the first line) are drawn on
    a coloured background: the find bar's marks."""
    image = window_image(screen.display_name, wid)
    line = [image.getpixel((x, y)) for y in range(BAR + 8, BAR + 22) for x in range(0, 300)]
    columns = {i % 300 for i, (r, g, b) in enumerate(line) if r > 200 and g > 100 and b < 90}
    return len(_runs(sorted(columns)))


def _runs(xs, gap=6):
    runs = []
    for x in xs:
        if runs and x - runs[-1][1] <= gap:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return runs


def save(screen, wid, name):
    """What the window shows now (the caret blinks, so the picture never settles)."""
    window_image(screen.display_name, wid).save(screenshots_folder() / f"{name}.png")


def test_the_find_bar_finds_counts_and_closes(page, site, screen, sandbox):
    env = sandbox.env()
    page.go(site.url("/a"))
    wid = window_named(screen, "a")
    # Until its first paint the view is dark; a loaded machine may paint late.
    wait_until(lambda: not find_bar_shown(screen, wid), 10, what="the page without a find bar")
    keys(screen, env, wid, "ctrl+f")
    wait_until(lambda: find_bar_shown(screen, wid), 10, what="the find bar")
    save(screen, wid, "localizar-vazio")
    xdotool(env, "type", "alfa")
    assert wait_until(lambda: selected(page), 10, what="a match") == ["alfa", "m1"]
    wait_until(lambda: count_shown(screen, wid), 10, what="the match count")
    # Every match is marked, the current one too.
    wait_until(lambda: marked_words(screen, wid) == 3, 10, what="three marked matches")
    save(screen, wid, "localizar")
    time.sleep(0.3)
    first = count_picture(screen, wid)  # "1 de 3"
    xdotool(env, "key", "Return")
    wait_until(lambda: selected(page) == ["alfa", "m2"], 10, what="the next match")
    # "2 de 3": the count follows the current match.
    wait_until(lambda: count_picture(screen, wid) != first, 10, what="the count to change")
    second = count_picture(screen, wid)
    xdotool(env, "key", "Return")
    wait_until(lambda: selected(page) == ["Alfa", "m3"], 10, what="the third match")
    xdotool(env, "key", "shift+Return")
    wait_until(lambda: selected(page) == ["alfa", "m2"], 10, what="the previous match")
    wait_until(lambda: count_picture(screen, wid) == second, 10, what="'2 de 3' again")
    assert marked_words(screen, wid) == 3
    # The page had Ctrl+F first; the typing went to the bar.
    assert page.script("return teclas") == ["Control", "f"]
    xdotool(env, "key", "Escape")
    wait_until(lambda: not find_bar_shown(screen, wid), 10, what="the find bar to close")
    wait_until(lambda: marked_words(screen, wid) == 0, 10, what="the marks to go")
    xdotool(env, "key", "z")
    wait_until(lambda: page.script("return teclas").count("z") == 1, 10,
               what="keys to reach the page again")


def test_a_page_that_handles_f5_ctrl_f_and_alt_left_keeps_them(page, site, screen, sandbox):
    env = sandbox.env()
    page.go(site.url("/b"))
    page.go(site.url("/a?proprio"))
    wid = window_named(screen, "a")
    mark(page)
    page.script("document.getElementById('campo').focus()")
    keys(screen, env, wid, "F5", "ctrl+f", "alt+Left")
    xdotool(env, "type", "alfa")
    wait_until(lambda: page.script("return campo.value") == "alfa", 10,
               what="the typing to reach the page's field")
    time.sleep(1)  # room for a reload that must not come
    assert marked(page) and reloads(site, "/a") == 1
    assert not find_bar_shown(screen, wid)
    assert page.script("return teclas")[:5] == ["F5", "Control", "f", "Alt", "ArrowLeft"]
    assert page.location() == site.url("/a?proprio")


def inner_width(page):
    return page.script("return window.innerWidth")


def wait_width(page, zoom, what):
    return wait_until(lambda: abs(inner_width(page) - 1600 / zoom) <= 1, 10, what=what)


def test_zoom_keys_and_the_zoom_a_server_opens_at_next_time(sandbox, zev_gc, servers, screen):
    env = sandbox.env()
    first = servers.http({"/a": Reply(body=PAGE.replace("{title}", "a"))})
    other = servers.http({"/b": Reply(body=PAGE.replace("{title}", "b"))})
    with driven_app(sandbox, zev_gc) as page:
        page.go(first.url("/a"))
        wid = window_named(screen, "a")
        assert inner_width(page) == 1600
        keys(screen, env, wid, "ctrl+plus")
        wait_width(page, 1.1, "the page to zoom in")
        keys(screen, env, wid, "ctrl+0")
        wait_width(page, 1.0, "the page to be at 100 %")
        keys(screen, env, wid, "ctrl+minus", "ctrl+minus")
        wait_width(page, 0.8, "the page to zoom out twice")
        keys(screen, env, wid, "ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus")
        wait_width(page, 1.25, "the page at 125 %")
    with driven_app(sandbox, zev_gc) as page:
        page.go(other.url("/b"))
        assert inner_width(page) == 1600
        page.go(first.url("/a"))
        wait_width(page, 1.25, "the server to open at its zoom")


def zoom_box(screen, wid):
    """(left, right, top, bottom) of the dark zoom box at the bottom centre of the white
    page, or None."""
    image = window_image(screen.display_name, wid).convert("L")
    w, h = image.size
    dark = [(x, y) for y in range(h - 120, h, 2) for x in range(w // 2 - 300, w // 2 + 300, 2)
            if image.getpixel((x, y)) < 100]
    if len(dark) < 200:
        return None
    return (min(p[0] for p in dark), max(p[0] for p in dark),
            min(p[1] for p in dark), max(p[1] for p in dark))


def test_a_zoom_change_shows_its_level_and_reaches_every_window_of_the_server(
        page, site, servers, screen, sandbox):
    env = sandbox.env()
    other = servers.http({"/b": Reply(body=PAGE.replace("{title}", "b"))})
    page.go(site.url("/a"))
    main = window_named(screen, "a")
    main_handle = page.driver.current_window_handle
    page.script("window.open('/popup'); window.open(arguments[0])", other.url("/b"))
    page.wait_handles(3)
    handles = [h for h in page.driver.window_handles if h != main_handle]
    wait_until(lambda: zoom_box(screen, main) is None, 10, what="the page painted, no zoom box")

    keys(screen, env, main, "ctrl+plus")
    wait_width(page, 1.1, "the page to zoom in")
    box = wait_until(lambda: zoom_box(screen, main), 5, what="the zoom box")
    save(screen, main, "zoom")
    for handle in handles:  # the pop-up of the same server follows at once, the other not
        page.driver.switch_to.window(handle)
        same = page.location().startswith(site.url("/"))
        wait_width(page, 1.1 if same else 1.0, "the pop-up's zoom")
    page.driver.switch_to.window(main_handle)

    # The box goes by itself after a few seconds, and its button takes every window back.
    wait_until(lambda: zoom_box(screen, main) is None, 10, what="the zoom box to go")
    keys(screen, env, main, "ctrl+plus")
    wait_width(page, 1.25, "the page at 125 %")
    left, right, top, bottom = wait_until(lambda: zoom_box(screen, main), 5, what="the box")
    x, y = screen.geometry(main)[:2]
    click(env, x + right - 40, y + (top + bottom) // 2)
    wait_width(page, 1.0, "the page back at 100 %")
    for handle in handles:
        page.driver.switch_to.window(handle)
        wait_width(page, 1.0, "the pop-up back at 100 %")


def test_ctrl_p_opens_the_print_dialog(page, site, screen, sandbox):
    env = sandbox.env()
    page.go(site.url("/a"))
    wid = window_named(screen, "a")
    before = set(screen.toplevels())
    keys(screen, env, wid, "ctrl+p")
    (dialog,) = wait_until(lambda: [w for w in screen.toplevels()
                                    if w not in before and screen.mapped(w)], 10,
                           what="the print dialog")
    keys(screen, env, dialog, "Escape")
    wait_until(lambda: not screen.mapped(dialog) or dialog not in screen.toplevels(), 10,
               what="the print dialog to close")
    mark(page)
    keys(screen, env, wid, "F5")  # the window still answers
    wait_until(lambda: not marked(page), 10, what="the page to reload")
