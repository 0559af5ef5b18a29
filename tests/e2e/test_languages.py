"""The language that pages see: the operator's, from the locale, and the product's own
Portuguese when the locale names none. The locale is only read by name, so a locale that the
machine has not generated serves as well."""

import pytest

from conftest import driven_app
from harness.app import LOCAL_TITLE, SANITIZED
from harness.servers import Reply, json_reply
from harness.xserver import wait_until

CASES = {
    "C.UTF-8": "pt-BR",
    "C": "pt-BR",
    "pt_BR.UTF-8": "pt-BR",
    "en_US.UTF-8": "en-US",
}


# A locale that the machine does not have makes the system libraries leak 84 bytes at start,
# which the sanitizer build would report.
_PARAMS = [pytest.param(name, marks=pytest.mark.skipif(
    SANITIZED and name == "pt_BR.UTF-8", reason="an uninstalled locale leaks in the libraries"))
    for name in CASES]


@pytest.fixture(params=_PARAMS)
def locale(request):
    return request.param


@pytest.fixture
def page_in_locale(sandbox, zev_gc, locale, monkeypatch):
    original = sandbox.env
    monkeypatch.setattr(sandbox, "env", lambda **extra: original(**{"LANG": locale, **extra}))
    with driven_app(sandbox, zev_gc) as p:
        yield p


def test_pages_see_the_operators_language(page_in_locale, servers, locale):
    page = page_in_locale
    site = servers.http({"/": Reply(body="<title>idioma</title>")})
    page.go(site.url("/"))
    expected = CASES[locale]
    assert page.script("return navigator.language") == expected
    assert page.script("return navigator.languages") == [expected]
    (request,) = [r for r in site.requests if r.path == "/"]
    assert request.headers.get("Accept-Language", "").split(",")[0] == expected
    # A page that builds dates in the operator's language does not throw.
    assert page.script("return new Intl.DateTimeFormat(navigator.language).format(0) !== ''")


# The engine's own texts, read by the page itself: what a required field and a required file
# field say when empty. The page puts them in its title, which the window shows.
ENGINE_TEXTS_PAGE = """<title>carregando</title>
<style>body{margin:0} #arquivo{position:fixed;inset:0;width:100vw;height:100vh;font-size:40px}</style>
<input id=arquivo type=file required><input id=campo required>
<script>document.title = 'textos: ' + arquivo.validationMessage + ' | ' + campo.validationMessage
</script>"""
ENGINE_TEXTS_TITLE = "textos: Selecione um arquivo | Preenche este campo"


@pytest.mark.parametrize("system_locale", ["C.UTF-8", "C"])
def test_the_engines_and_gtks_own_texts_are_portuguese(desk, servers, system_locale):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=ENGINE_TEXTS_PAGE)})
    app = desk.start(desk.env(LANG=system_locale))
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    main = desk.window(app, ENGINE_TEXTS_TITLE)
    if SANITIZED:
        return  # GTK's file dialog leaks 16 KiB of its own, which the sanitizer build reports
    # A click on the file field opens the engine's file dialog, with GTK's own buttons.
    x, y, width, height = desk.screen.geometry(main)
    desk.click(x + width // 2, y + height // 2)
    chooser = desk.window(app, "Selecionar arquivo")
    desk.focus(chooser)
    desk.key("Escape")
    wait_until(lambda: chooser not in desk.screen.toplevels(), 10, what="the dialog to close")
