"""Permission prompts over the page: they name the server, the operator's answer reaches the
page, and it holds for that server and that permission for the rest of the run."""

import pytest

from harness.chooser import screenshots_folder
from harness.overlay import window_image
from harness.servers import Reply
from harness.xserver import click, screenshot, wait_until

PAGE = "<title>{title}</title><body style='margin:0;background:#fff'><script>window.r = {{}};</script>"

ASK_LOCATION = ("navigator.geolocation.getCurrentPosition(() => r.local = 'ok',"
                " (e) => r.local = e.code)")

BUTTON_WIDTH, SPACING = 110, 6
PERMISSION_DENIED = 1


@pytest.fixture
def two_servers(servers):
    return [servers.http({"/": Reply(body=PAGE.format(title=t))}) for t in ("um", "dois")]


def prompt_box(screen, wid):
    """The dark box of a prompt in the top band of the window, or None."""
    image = window_image(screen.display_name, wid).convert("L")
    w, _ = image.size
    dark = [(x, y) for y in range(0, 140, 2) for x in range(w // 4, 3 * w // 4, 2)
            if image.getpixel((x, y)) < 128]
    if len(dark) < 200:
        return None
    xs, ys = [p[0] for p in dark], [p[1] for p in dark]
    return min(xs), min(ys), max(xs), max(ys)


def answer(screen, env, wid, allow):
    left, top, right, bottom = wait_until(lambda: prompt_box(screen, wid), 10, what="a prompt")
    x, y = screen.geometry(wid)[:2]
    offset = BUTTON_WIDTH // 2 + (BUTTON_WIDTH + SPACING if allow else 0)
    click(env, x + right - offset, y + (top + bottom) // 2)
    wait_until(lambda: prompt_box(screen, wid) is None, 10, what="the prompt to go")


def window_named(screen, title):
    return wait_until(lambda: screen.windows_named(title), 10, what=f"a window named {title!r}")[0]


def result(page, key):
    return wait_until(lambda: (r := page.script("return r")) and key in r and [r[key]], 10,
                      what=f"the page's answer for {key}")[0]


def test_a_prompt_answered_yes_and_no_holds_for_its_server(page, two_servers, screen, sandbox):
    env = sandbox.env()
    um, dois = two_servers
    page.go(um.url("/"))
    wid = window_named(screen, "um")
    # No prompt before the page asks (the first paint of a loaded machine may come late).
    wait_until(lambda: prompt_box(screen, wid) is None, 10, what="the page without a prompt")
    page.script(ASK_LOCATION)
    wait_until(lambda: prompt_box(screen, wid), 10, what="the location prompt")
    screenshot(screen.display_name, wid, screenshots_folder() / "permissao.png")
    answer(screen, env, wid, allow=True)
    allowed = result(page, "local")
    assert allowed != PERMISSION_DENIED  # this machine has no location to give

    page.go(um.url("/"))  # asked again: answered without a prompt
    page.script(ASK_LOCATION)
    assert result(page, "local") == allowed
    assert prompt_box(screen, wid) is None

    page.go(dois.url("/"))  # another server is asked for itself
    wid = window_named(screen, "dois")
    page.script(ASK_LOCATION)
    answer(screen, env, wid, allow=False)
    assert result(page, "local") == PERMISSION_DENIED
