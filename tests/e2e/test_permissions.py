"""Permission prompts over the page: they name the server, the operator's answer reaches the
page, and it holds for that server and that permission for the rest of the run."""

import time

import pytest

from harness.chooser import screenshots_folder
from harness.prompts import BUTTON_WIDTH, SPACING, answer, prompt_box
from harness.servers import Reply
from harness.xserver import click, move_pointer, screenshot, wait_until, xdotool

PAGE = "<title>{title}</title><body style='margin:0;background:#fff'><script>window.r = {{}};</script>"

ASK_LOCATION = ("navigator.geolocation.getCurrentPosition(() => r.local = 'ok',"
                " (e) => r.local = e.code)")

PERMISSION_DENIED = 1


@pytest.fixture
def two_servers(servers):
    return [servers.http({"/": Reply(body=PAGE.format(title=t))}) for t in ("um", "dois")]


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


# The engine lets a page read the clipboard only at a user's gesture: the page reads at a click.
READ_AT_CLICK = ("addEventListener('click', () => navigator.clipboard.readText().then("
                 "(t) => r.leitura = 'lido:' + t, (e) => r.leitura = e.name), {once: true})")


@pytest.mark.parametrize("allow, outcome", [(True, "lido:"), (False, "NotAllowedError")],
                         ids=["permitir", "bloquear"])
def test_reading_the_clipboard_asks_first(page, servers, screen, sandbox, allow, outcome):
    server = servers.http({"/": Reply(body=PAGE.format(title="area"))})
    env = sandbox.env()
    page.go(server.url("/"))
    wid = window_named(screen, "area")
    wait_until(lambda: prompt_box(screen, wid) is None, 10, what="the page without a prompt")
    page.script(READ_AT_CLICK)
    x, y, width, height = screen.geometry(wid)
    click(env, x + width // 2, y + height // 2)
    answer(screen, env, wid, allow)
    assert result(page, "leitura").startswith(outcome)


# Asks at the press of the button, so that the prompt appears under the pointer of a double
# click; the second click lands on the prompt's buttons.
ASK_AT_PRESS = ("addEventListener('mousedown', () => " + ASK_LOCATION + ", {once: true})")


def test_a_double_click_cannot_answer_the_prompt_it_opened(page, two_servers, screen, sandbox):
    env = sandbox.env()
    um, dois = two_servers
    # Where "Permitir" stands, from a prompt of the same width (ports have five digits).
    page.go(um.url("/"))
    wid = window_named(screen, "um")
    page.script(ASK_LOCATION)
    left, top, right, bottom = wait_until(lambda: prompt_box(screen, wid), 10, what="a prompt")
    answer(screen, env, wid, allow=False)
    x, y = screen.geometry(wid)[:2]
    allow_x, allow_y = x + right - BUTTON_WIDTH * 3 // 2 - SPACING, y + (top + bottom) // 2

    page.go(dois.url("/"))
    wid = window_named(screen, "dois")
    wait_until(lambda: prompt_box(screen, wid) is None, 10, what="the page without a prompt")
    page.script(ASK_AT_PRESS)
    move_pointer(env, allow_x, allow_y)
    xdotool(env, "click", "--repeat", "2", "--delay", "300", "1")
    time.sleep(1)
    assert prompt_box(screen, wid), "the second click answered the prompt"
    assert "local" not in page.script("return r")
