"""Downloads in the real app: saved in the downloads folder under names of their own, never
over another file, whichever way the page starts them, with a notice over the page."""


from pathlib import Path

import pytest

from conftest import driven_app
from harness.accessible import private_accessibility_bus, shown_rows
from harness.app import LOCAL_TITLE, wait_window
from harness.chooser import screenshots_folder
from harness.overlay import corner, dark_share, window_image
from harness.pointer import run_at_click
from harness.servers import Reply, json_reply
from harness.xserver import click, screenshot, wait_until, xdotool

CSV = "hora;item\n10:00;abertura\n"
SLOW_CSV = "hora;item\n" + "22:00;encerramento\n" * 400

# A white page, so that a notice drawn over it shows.
PAGE = "<title>downloads</title><body style='margin:0;background:#fff'>"

# A link large enough to aim at, clear of the notices over the page.
LINK = ("<a href='/rundown.csv' style='position:absolute;left:300px;top:300px;width:300px;"
        "height:100px;background:#ccc'>rundown</a>")

ATTACHMENT = (("Content-Disposition", 'attachment; filename="rundown.csv"'),)


@pytest.fixture
def site(servers):
    return servers.http({
        "/": Reply(body=PAGE),
        "/menu": Reply(body=PAGE + LINK),
        "/rundown.csv": Reply(content_type="text/csv", body=CSV),
        "/anexo": Reply(content_type="text/csv", body=CSV, headers=ATTACHMENT),
        "/lento.csv": Reply(content_type="text/csv", body=SLOW_CSV, delay=0.5),
        "/parado.csv": Reply(content_type="text/csv", body=SLOW_CSV, pause=4),
        "/perigoso": Reply(content_type="text/plain", body="x", headers=(
            ("Content-Disposition", 'attachment; filename="../../.profile"'),)),
    })


def start_download(page, href, name):
    """Clicks, from script, a link with the download attribute."""
    page.script("const a = document.createElement('a'); a.href = arguments[0];"
                "a.download = arguments[1]; document.body.append(a); a.click(); a.remove();",
                href, name)


def click_page(page, screen, env):
    """A real click on the page, which lets the page's next download go at once."""
    window = wait_until(lambda: screen.windows_named("downloads"), 10, what="the window")[0]
    run_at_click(page, screen, env, window, "return true")


def saved(folder, count):
    """The files of folder once there are count of them and none is empty or partial."""
    def done():
        try:
            files = sorted(folder.iterdir()) if folder.is_dir() else []
            complete = [f for f in files if f.stat().st_size > 0 and f.suffix != ".wkdownload"]
            return len(files) == count == len(complete) and {f.name: f.read_text() for f in files}
        except FileNotFoundError:  # the engine's temporary file, gone between listing and look
            return None
    return wait_until(done, 20, interval=0.1, what=f"{count} downloaded files in {folder}")


def downloads(sandbox):
    return sandbox.home / "Downloads"


WAYS = {
    "download attribute": lambda page, site: start_download(page, "/rundown.csv", "rundown.csv"),
    "attachment": lambda page, site: page.script("location.href = '/anexo'"),
    "blob": lambda page, site: page.script(
        "const u = URL.createObjectURL(new Blob([arguments[0]], {type: 'text/csv'}));"
        "const a = document.createElement('a'); a.href = u; a.download = 'rundown.csv';"
        "document.body.append(a); a.click();", CSV),
}


@pytest.mark.parametrize("way", WAYS)
def test_a_second_download_of_a_name_keeps_the_first(page, site, sandbox, screen, way):
    page.go(site.url("/"))
    WAYS[way](page, site)
    assert saved(downloads(sandbox), 1) == {"rundown.csv": CSV}
    # The operator's click lets the next download go at once, as a page's button would.
    click_page(page, screen, sandbox.env())
    WAYS[way](page, site)
    assert saved(downloads(sandbox), 2) == {"rundown.csv": CSV, "rundown (1).csv": CSV}


def test_the_context_menu_downloads_a_linked_file_the_same_way(page, site, sandbox, screen):
    page.go(site.url("/menu"))
    wid = wait_until(lambda: screen.windows_named("downloads"), 10, what="the page")[0]
    env = sandbox.env()
    expected = {}
    for name in ("rundown.csv", "rundown (1).csv"):
        screen.raise_(wid)
        xdotool(env, "windowfocus", "--sync", str(wid))
        x, y = screen.geometry(wid)[:2]
        shown = len(screen.toplevels())
        click(env, x + 450, y + 380, button=3)
        # "Baixar arquivo", by its mnemonic, once the engine's menu is up: the engine's menu
        # is in Portuguese under any locale.
        wait_until(lambda: len(screen.toplevels()) > shown, 10,
                   what=f"the context menu for {name}")
        xdotool(env, "key", "b")
        wait_until(lambda: len(screen.toplevels()) == shown, 10, what="the menu to close")
        expected[name] = CSV
        assert saved(downloads(sandbox), len(expected)) == expected


def test_two_downloads_at_once_get_names_of_their_own(page, site, sandbox, screen):
    folder = downloads(sandbox)
    folder.mkdir()
    (folder / "lento.csv").write_text("do operador")
    page.go(site.url("/"))
    for _ in range(3):
        click_page(page, screen, sandbox.env())
        start_download(page, "/lento.csv", "lento.csv")
    assert saved(folder, 4) == {"lento.csv": "do operador", "lento (1).csv": SLOW_CSV,
                                "lento (2).csv": SLOW_CSV, "lento (3).csv": SLOW_CSV}


def test_a_name_from_the_server_stays_inside_the_folder(page, site, sandbox):
    page.go(site.url("/"))
    page.script("location.href = '/perigoso'")
    assert saved(downloads(sandbox), 1) == {"profile": "x"}
    assert not (sandbox.home / ".profile").exists()


@pytest.fixture
def page_with_baixados(sandbox, zev_gc):
    """The app with the XDG downloads folder set to ~/Baixados, which does not exist yet."""
    config = sandbox.home / ".config"
    config.mkdir(parents=True)
    (config / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Baixados"\n')
    with driven_app(sandbox, zev_gc) as p:
        yield p


def test_the_xdg_downloads_folder_is_used_and_created(page_with_baixados, site, sandbox):
    page = page_with_baixados
    page.go(site.url("/"))
    start_download(page, "/rundown.csv", "rundown.csv")
    assert saved(sandbox.home / "Baixados", 1) == {"rundown.csv": CSV}
    assert not downloads(sandbox).exists()


def notice_shown(screen, wid):
    image = window_image(screen.display_name, wid)
    return dark_share(image, corner(image, 200, 60)) > 0.3


def test_the_window_shows_a_notice_while_and_after_it_downloads(page, site, sandbox, screen):
    page.go(site.url("/"))
    (wid,) = wait_until(lambda: screen.windows_named("downloads"), 10, what="the window")
    # The window is dark until the page's first paint, which may come late on a loaded machine.
    wait_until(lambda: not notice_shown(screen, wid), 10, what="the page without a notice")
    start_download(page, "/parado.csv", "parado.csv")
    wait_until(lambda: notice_shown(screen, wid), 10, what="the download notice")
    screenshot(screen.display_name, wid, screenshots_folder() / "download-baixando.png")
    # Halfway, the name holds only the empty reservation: no partial file takes it.
    final = downloads(sandbox) / "parado.csv"
    assert final.exists() and final.stat().st_size == 0
    assert saved(downloads(sandbox), 1) == {"parado.csv": SLOW_CSV}
    assert notice_shown(screen, wid)
    screenshot(screen.display_name, wid, screenshots_folder() / "download-salvo.png")


def test_a_download_that_cannot_be_saved_says_so(page, site, sandbox, screen):
    downloads(sandbox).write_text("um arquivo no lugar da pasta")
    page.go(site.url("/"))
    (wid,) = wait_until(lambda: screen.windows_named("downloads"), 10, what="the window")
    start_download(page, "/rundown.csv", "rundown.csv")
    wait_until(lambda: notice_shown(screen, wid), 10, what="the failure notice")
    screenshot(screen.display_name, wid, screenshots_folder() / "download-falhou.png")
    assert not list(sandbox.home.glob("rundown*"))
    assert downloads(sandbox).read_text() == "um arquivo no lugar da pasta"


# What a page may hand over as a download, and whether "Abrir" may open it: only documents
# (name, data and executable bit agree), never a program, a desktop entry, a script or a web
# page disguised by its name, never PostScript (a program) or a playlist (addresses that the
# player opens, file: ones among them). "Abrir pasta" is offered for every saved file.
ELF = Path("/bin/true").read_bytes()
DESKTOP_ENTRY = "[Desktop Entry]\nType=Application\nName=Escala\nExec=sh -c 'touch /tmp/x'\n"
SCRIPT = "#!/bin/sh\ntouch \"$HOME/aberto\"\n"
DISGUISED = "<!DOCTYPE html><html><body><script>document.title='aberto'</script></body></html>"
NBSP_NAME = "filename*=UTF-8''relatorio.pdf%C2%A0"
EPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n0 0 moveto 10 10 lineto stroke\n"
POSTSCRIPT = "%!PS-Adobe-3.0\n(/etc/passwd) (r) file pop showpage\n"
M3U = "#EXTM3U\n#EXTINF:-1,Senhas\nfile:///etc/passwd\nhttp://127.0.0.1:9/x.mp3\n"
PLS = "[playlist]\nFile1=file:///etc/passwd\nNumberOfEntries=1\nVersion=2\n"
XSPF = ('<?xml version="1.0" encoding="UTF-8"?>\n<playlist version="1" '
        'xmlns="http://xspf.org/ns/0/"><trackList><track><location>file:///etc/passwd'
        '</location></track></trackList></playlist>\n')
ASX = '<asx version="3.0"><entry><ref href="file:///etc/passwd"/></entry></asx>\n'
PNG = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                    "0000000d4944415478da63f8ffffff7f0009fb03fd2a86e38a0000000049454e44ae426082")
OFFERED = {  # path: (reply, the saved name, "Abrir" offered)
    "/escala.csv": (Reply(content_type="text/csv", body=CSV), "escala.csv", True),
    "/programa": (Reply(content_type="application/octet-stream", body=ELF), "programa", False),
    "/escala.desktop": (Reply(content_type="text/plain", body=DESKTOP_ENTRY), "escala.desktop",
                        False),
    "/roteiro.sh": (Reply(content_type="text/plain", body=SCRIPT), "roteiro.sh", False),
    "/relatorio": (Reply(content_type="application/pdf", body=DISGUISED,
                         headers=(("Content-Disposition", "attachment; " + NBSP_NAME),)),
                   "relatorio.pdf", False),
    "/texto.txt": (Reply(content_type="text/plain", body=SCRIPT), "texto.txt", False),
    "/retrato.png": (Reply(content_type="image/png", body=PNG), "retrato.png", True),
    "/foto.png": (Reply(content_type="image/png", body=CSV), "foto.png", False),
    "/logo.eps": (Reply(content_type="application/postscript", body=EPS), "logo.eps", False),
    "/folha.ps": (Reply(content_type="application/postscript", body=POSTSCRIPT), "folha.ps",
                  False),
    "/radio.m3u": (Reply(content_type="audio/x-mpegurl", body=M3U), "radio.m3u", False),
    "/radio.m3u8": (Reply(content_type="application/vnd.apple.mpegurl", body=M3U),
                    "radio.m3u8", False),
    "/radio.pls": (Reply(content_type="audio/x-scpls", body=PLS), "radio.pls", False),
    "/radio.xspf": (Reply(content_type="application/xspf+xml", body=XSPF), "radio.xspf",
                    False),
    "/radio.asx": (Reply(content_type="video/x-ms-asf", body=ASX), "radio.asx", False),
}
OFFER_TITLE = "Arquivos"
# Each click of the operator downloads the next file of the list.
OFFER_PAGE = f"""<title>{OFFER_TITLE}</title><body style='margin:0;background:#fff'><script>
const arquivos = {list(OFFERED)!r};
addEventListener('click', (e) => {{
  if (e.target.tagName === 'A') return;  // the link's own click, below
  const a = document.createElement('a');
  a.href = arquivos.shift(); a.download = ''; document.body.append(a); a.click(); a.remove();
}});
</script>"""


def saved_bytes(folder):
    try:
        return {f.name: f.read_bytes() for f in folder.iterdir() if f.suffix != ".wkdownload"}
    except FileNotFoundError:  # no folder yet, or the engine's temporary file just gone
        return None


def test_abrir_is_offered_only_for_documents(sandbox, screen, servers, session_bus, launch):
    routes = {path: reply for path, (reply, _, _) in OFFERED.items()}
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=OFFER_PAGE), **routes})
    private_accessibility_bus(session_bus, sandbox.runtime)
    app = launch(sandbox.env(bus=session_bus, GTK_A11Y="atspi"))
    env = {"DISPLAY": screen.display_name}
    chooser = wait_window(screen, app, LOCAL_TITLE)
    xdotool(env, "windowfocus", "--sync", str(chooser))
    xdotool(env, "type", "--delay", "40", server.base)
    xdotool(env, "key", "Return")
    window = wait_window(screen, app, OFFER_TITLE)
    x, y, width, height = screen.geometry(window)
    folder = downloads(sandbox)
    expected = {}
    offers = {}
    for path, (reply, name, _) in OFFERED.items():
        click(env, x + width // 3, y + height // 3)
        expected[name] = reply.body if isinstance(reply.body, bytes) else reply.body.encode()
        wait_until(lambda: saved_bytes(folder) == expected, 20,
                   what=f"{name} saved (now {list(saved_bytes(folder) or [])})")

        def notice():
            for texts, buttons in shown_rows(session_bus, app.pid):
                if any(t.startswith(name + " ") for t in texts) and "Abrir pasta" in buttons:
                    return buttons
            return None
        offers[name] = "Abrir" in wait_until(notice, 15, what=f"the notice of {name}")
    assert offers == {name: opens for _, name, opens in OFFERED.values()}
