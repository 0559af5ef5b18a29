"""Probes run off the user-interface thread, one at a time, in the order the calls arrive.

A probe to a peer that never answers lasts about 3 s. Meanwhile the UI process must go on
serving: WebDriver commands (answered by the UI process), title changes reaching the X window,
another window. Each must come back well within a second: the bound only proves that nothing
waited for the probe, it does not measure speed.
"""

from harness.app import LOCAL_PAGE, elapsed
from harness.servers import PAPEL_PATH, Reply, json_reply
from harness.xserver import wait_until

PROMPT = 1.0


def assert_prompt(action, what):
    seconds, value = elapsed(action)
    assert seconds < PROMPT, f"{what} took {seconds:.2f} s while a probe was running"
    return value


def pending(page, key):
    return page.results()[key].get("pendente", False)


def test_windows_stay_responsive_while_a_probe_waits_for_a_silent_server(page, servers, screen):
    silent = servers.silent()
    other = servers.http({"/outra.html": Reply(body="<title>Outra janela</title>")})
    page.go(LOCAL_PAGE)
    (main_x,) = wait_until(lambda: screen.windows_named("ZEV GC"), 10, what="the window title")

    page.start_invoke("lento", "testar_servidor", {"endereco": silent.base})
    wait_until(lambda: silent.connections, 3, what="the probe to connect")

    assert_prompt(lambda: page.driver.title, "reading the title")
    assert_prompt(lambda: page.viewport(), "running a script")
    assert_prompt(lambda: page.script("document.title = 'Durante a consulta'"), "a title change")
    assert_prompt(lambda: wait_until(lambda: screen.name(main_x) == "Durante a consulta", PROMPT,
                                     interval=0.02, what="the X window title"),
                  "the window title to follow")

    assert_prompt(lambda: page.script("window.open(arguments[0])", other.url("/outra.html")),
                  "opening a window")
    wait_until(lambda: len(page.handles()) == 2, 5, what="the new window")
    (second,) = page.others()
    page.switch(second)
    page.wait_location(other.base)
    assert_prompt(lambda: page.script("document.title = 'Segunda'; return document.title"),
                  "a script in the other window")
    page.switch(page.main)

    assert pending(page, "lento"), "the probe ended before the checks: they proved nothing"
    results = page.wait_settled(["lento"], 10)
    error = results["lento"].get("erro", "")
    assert error.startswith("O servidor não respondeu ("), results


def test_probes_run_one_at_a_time_in_arrival_order(page, servers):
    silent = servers.silent()
    fast = servers.zev(json_reply({"papel": "gc"}))
    page.go(LOCAL_PAGE)

    page.start_invoke("primeiro", "testar_servidor", {"endereco": silent.base})
    page.start_invoke("segundo", "testar_servidor", {"endereco": fast.base})
    page.start_invoke("terceiro", "produto", {})
    results = page.wait_settled(["primeiro", "segundo", "terceiro"], 15)

    assert results["primeiro"]["erro"].startswith("O servidor não respondeu ("), results
    assert results["segundo"]["ok"] == {"base": fast.base, "papel": "gc"}
    assert results["primeiro"]["ordem"] < results["segundo"]["ordem"], results

    # The second server was asked only after the client gave up on the first one.
    (connection,) = silent.connections
    (request,) = fast.requests
    assert request.path == PAPEL_PATH
    assert connection.closed_at is not None, "the timed-out connection was never closed"
    assert request.at >= connection.closed_at - 0.1
