"""What the keyboard reaches, with real X key events: F6 takes the focus from the page to a
permission prompt, where Enter answers and Esc blocks; the failure notice has its retry button
focused; Tab past the chooser's last element goes on in the page instead of stopping on a
widget that cannot be seen."""

import time

import pytest

from harness.app import LOCAL_TITLE, free_port, wait_window
from harness.prompts import prompt_box
from harness.servers import PAPEL_PATH, Reply, json_reply
from harness.xserver import wait_until, xdotool

PAGE = "<title>{title}</title><body style='margin:0;background:#fff'><script>window.r = {{}};</script>"
ASK_LOCATION = ("navigator.geolocation.getCurrentPosition(() => r.local = 'ok',"
                " (e) => r.local = e.code)")
PERMISSION_DENIED = 1


def window_named(screen, title):
    return wait_until(lambda: screen.windows_named(title), 10, what=f"a window named {title!r}")[0]


def keys(screen, env, wid, *sequence):
    screen.raise_(wid)
    xdotool(env, "windowfocus", "--sync", str(wid))
    for key in sequence:
        xdotool(env, "key", key)


@pytest.mark.parametrize("key, allowed", [("Return", True), ("Escape", False)],
                         ids=["enter-permite", "esc-bloqueia"])
def test_f6_reaches_a_permission_prompt(page, servers, screen, sandbox, key, allowed):
    env = sandbox.env()
    server = servers.http({"/": Reply(body=PAGE.format(title="local"))})
    page.go(server.url("/"))
    wid = window_named(screen, "local")
    wait_until(lambda: prompt_box(screen, wid) is None, 10, what="the page without a prompt")
    page.script(ASK_LOCATION)
    wait_until(lambda: prompt_box(screen, wid), 10, what="the location prompt")
    keys(screen, env, wid, "F6", key)  # the first button, "Permitir", takes the focus
    wait_until(lambda: prompt_box(screen, wid) is None, 10, what="the prompt to go")
    answer = wait_until(lambda: (r := page.script("return r")) and "local" in r and [r["local"]],
                        10, what="the page's answer")[0]
    assert (answer != PERMISSION_DENIED) == allowed
    # The keyboard is the page's again.
    page.script("window.teclas = []; addEventListener('keydown', (e) => teclas.push(e.key))")
    keys(screen, env, wid, "z")
    wait_until(lambda: page.script("return teclas") == ["z"], 10, what="the key in the page")


def test_enter_on_the_failure_notice_tries_again(page, servers, screen, sandbox):
    port = free_port()
    page.script("location.href = arguments[0]", f"http://127.0.0.1:{port}/")
    wait_until(lambda: page.script("return document.title") == "ZEV — Servidor fora do ar", 20,
               what="the notice")
    assert page.script("return document.activeElement.id") == "voltar"
    server = servers.http({"/": Reply(body="<title>de volta</title>")}, port=port)
    keys(screen, sandbox.env(), window_named(screen, "ZEV — Servidor fora do ar"), "Return")
    # Sooner than the first automatic retry, 3 s after the failure.
    wait_until(lambda: server.paths(), 2.5, what="the retry")


def test_tab_past_the_last_element_of_the_chooser_goes_on_in_the_page(launch, sandbox, screen,
                                                                       servers):
    # A normal run: the address field has the focus, and the add button is disabled, so the
    # first Tab leaves the page. Two more bring the focus back to the address field, where the
    # typing then adds the server.
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body="<title>achado</title>")})
    app = launch(sandbox.env())
    wid = wait_window(screen, app, LOCAL_TITLE)
    env = sandbox.env()
    keys(screen, env, wid)
    for _ in range(3):
        xdotool(env, "key", "Tab")
        time.sleep(0.3)  # the pace of a hand
    xdotool(env, "type", "--delay", "40", server.base)
    xdotool(env, "key", "Return")
    wait_until(lambda: PAPEL_PATH in server.paths(), 10, what="the typed server's probe")
