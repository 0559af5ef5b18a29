"""Windows and downloads that a server's page starts without the operator's click: a few at a
measured pace (per machine, with a memory of ten minutes), then the window asks ("Permitir" for
the rest of the run, or "Bloquear"). One click of the operator opens one window and starts one
download at once; the rest of that click is asked about. Sending an open window elsewhere by
its name opens none and is never paced."""

import re
import time

import pytest

from harness.overlay import corner, dark_share, window_image
from harness.pointer import run_at_click
from harness.prompts import answer, prompt_box
from harness.app import LOCAL_TITLE
from harness.servers import Reply, json_reply
from harness.xserver import click, wait_until

CSV = "hora;item\n10:00;abertura\n"
# Half a file, then nothing for longer than any test waits.
ENDLESS = "hora;item\n" + "22:00;encerramento\n" * 20000

PAGE = "<title>pagina</title><body style='margin:0;background:#fff'>"

OPEN_MANY = """for (let i = 0; i < arguments[0]; i++)
  window.open('/janela' + arguments[1] + i, '_blank');"""

# One after another, as a script of the page's own would start them.
DOWNLOAD_MANY = """for (let i = 0; i < arguments[0]; i++) setTimeout(() => {
  const a = document.createElement('a'); a.href = '/f.csv?i=' + i; a.download = 'f' + i + '.csv';
  document.body.append(a); a.click(); a.remove();
}, 50 * i);"""


@pytest.fixture
def site(servers):
    return servers.http({
        "/": Reply(body=PAGE),
        **{f"/janela{s}{i}": Reply(body="<title>janela</title>") for s in "ab" for i in range(40)},
        "/f.csv": Reply(content_type="text/csv", body=CSV),
        "/sem-fim.csv": Reply(content_type="text/csv", body=ENDLESS, pause=120),
    })


def main_window(screen):
    return wait_until(lambda: screen.windows_named("pagina"), 10, what="the page's window")[0]


def downloads(sandbox):
    return sandbox.home / "Downloads"


def files_in(folder):
    return sorted(f.name for f in folder.iterdir()) if folder.is_dir() else []


def test_a_flood_of_windows_opens_three_then_the_operator_decides(page, site, screen, sandbox):
    env = sandbox.env()
    page.go(site.url("/"))
    wid = main_window(screen)
    # Each window.open waits for the app's answer, so every request is decided once the
    # script has returned.
    page.script(OPEN_MANY, 300, "a")
    assert len(page.handles()) == 1 + 3
    screen.raise_(wid)
    wait_until(lambda: prompt_box(screen, wid), 10, what="the question over the page")
    # The flood did not hold the app up: the menu's reload acts at once.
    page.script("window.marca = 1")
    screen.focus(wid)
    from harness.xserver import xdotool
    xdotool(env, "key", "ctrl+r")
    wait_until(lambda: page.script("return window.marca === undefined"), 2,
               what="Ctrl+R to reload the page during the flood")

    answer(screen, env, wid, allow=True)
    page.script(OPEN_MANY, 5, "b")
    wait_until(lambda: len(page.handles()) == 1 + 3 + 5, 10, what="the allowed windows")


def test_blocked_windows_stay_blocked_and_clicks_still_open_them(page, site, screen, sandbox):
    env = sandbox.env()
    page.go(site.url("/"))
    wid = main_window(screen)
    page.script(OPEN_MANY, 4, "a")
    screen.raise_(wid)
    answer(screen, env, wid, allow=False)
    page.script(OPEN_MANY, 10, "b")
    time.sleep(1)
    assert len(page.handles()) == 1 + 3
    assert prompt_box(screen, wid) is None  # asked once
    # The operator's click opens one window; the rest of that click stays blocked.
    run_at_click(page, screen, env, wid, OPEN_MANY.replace("'/janela'", "'/janelab'"), 6, "")
    wait_until(lambda: len(page.handles()) == 1 + 3 + 1, 10, what="the window of the click")
    time.sleep(1)
    assert len(page.handles()) == 1 + 3 + 1
    assert prompt_box(screen, wid) is None


@pytest.mark.parametrize("allow", [True, False], ids=["permitir", "bloquear"])
def test_a_flood_of_downloads_saves_one_and_holds_the_rest(page, site, screen, sandbox, allow):
    env = sandbox.env()
    page.go(site.url("/"))
    wid = main_window(screen)
    page.script(DOWNLOAD_MANY, 20)
    wait_until(lambda: files_in(downloads(sandbox)) == ["f0.csv"], 10, what="the first file")
    wait_until(lambda: prompt_box(screen, wid), 10, what="the question over the page")
    time.sleep(1)
    assert files_in(downloads(sandbox)) == ["f0.csv"]
    answer(screen, env, wid, allow=allow)
    expected = sorted(f"f{i}.csv" for i in range(20)) if allow else ["f0.csv"]
    wait_until(lambda: files_in(downloads(sandbox)) == expected, 20, what="the downloads")
    time.sleep(1)  # the refused ones leave nothing behind
    assert files_in(downloads(sandbox)) == expected


def notice_box(screen, wid):
    """The dark box of the download notice in the window's bottom right corner, or None."""
    image = window_image(screen.display_name, wid).convert("L")
    left, top, right, bottom = corner(image, 900, 80)
    dark = [(x, y) for y in range(top, bottom, 2) for x in range(left, right, 2)
            if image.getpixel((x, y)) < 128]
    if dark_share(image, (left, top, right, bottom)) < 0.05:
        return None
    return min(p[0] for p in dark), min(p[1] for p in dark), max(p[0] for p in dark), \
        max(p[1] for p in dark)


def test_cancelar_ends_a_download_that_never_finishes_and_removes_it(page, site, screen,
                                                                      sandbox):
    env = sandbox.env()
    page.go(site.url("/"))
    wid = main_window(screen)
    page.script("const a = document.createElement('a'); a.href = '/sem-fim.csv';"
                "a.download = 'sem-fim.csv'; document.body.append(a); a.click();")
    wait_until(lambda: files_in(downloads(sandbox)), 10, what="the download to start")
    left, top, right, bottom = wait_until(lambda: notice_box(screen, wid), 10,
                                          what="the download notice")
    x, y = screen.geometry(wid)[:2]
    click(env, x + right - 40, y + (top + bottom) // 2)  # "Cancelar", the last button
    wait_until(lambda: not files_in(downloads(sandbox)), 10,
               what="the partial download to be removed")
    # The notice stays to say so, and can be closed now.
    assert notice_box(screen, wid)


# In plain runs at a desk (no automation), with the operator's real clicks.

# Each click of the operator asks for ten windows in another way; one of each may open.
ONE_CLICK_MANY = """<title>pagina</title><body style='margin:0;background:#fff'>
<iframe src='/quadro' style='position:fixed;left:0;bottom:0;width:8px;height:8px;border:0'>
</iframe><script>
let clicks = 0;
const ways = [
  (open) => { for (let i = 0; i < 10; i++) open(i); },
  (open) => { let p = Promise.resolve(); for (let i = 0; i < 10; i++) p = p.then(() => open(i)); },
  (open) => { for (let i = 0; i < 10; i++) setTimeout(() => open(i), 60 * i); },
  (open, n) => { for (let i = 0; i < 10; i++) {
    const a = document.createElement('a');
    a.href = '/c' + n + '-' + i; a.target = 'nome' + n + i; document.body.append(a); a.click();
  } },
  (open, n) => { const frame = document.querySelector('iframe').contentWindow;
    for (let i = 0; i < 10; i++) frame.open('/c' + n + '-' + i, '_blank'); },
];
addEventListener('click', (e) => {
  if (!e.isTrusted) return;  // the links' own clicks
  const n = clicks++;
  ways[n]((i) => window.open('/c' + n + '-' + i, '_blank'), n);
});
</script>"""
WAYS = ["a loop", "promises", "timers", "named links", "an iframe"]


def open_at_desk(desk, servers, body, **pages):
    """Starts the app plainly and opens a server whose page is `body` (titled "pagina")."""
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=body), **pages})
    app = desk.start()
    chooser = desk.window(app, LOCAL_TITLE)
    desk.focus(chooser)
    desk.type(server.base)
    desk.key("Return")
    return app, desk.window(app, "pagina"), server


def requested(server, prefix):
    return [p for p in server.paths() if p.startswith(prefix)]


def test_one_click_opens_one_window_and_the_rest_of_it_asks(desk, servers):
    app, main, server = open_at_desk(desk, servers, ONE_CLICK_MANY,
                                     **{"/quadro": Reply(body="<title>quadro</title>")})
    for n, way in enumerate(WAYS):
        desk.focus(main)
        x, y, width, height = desk.screen.geometry(main)
        desk.click(x + width // 2, y + height // 2 + n)
        wait_until(lambda: requested(server, f"/c{n}-"), 10,
                   what=f"the window of {way} ({server.paths()})")
        time.sleep(1.5)  # the longest timer of the click has run
        assert len(requested(server, f"/c{n}-")) == 1, way
        wait_until(lambda: prompt_box(desk.screen, main), 10, what=f"the question after {way}")


# Three windows every 5.1 s keep the five-second burst; the memory of ten minutes holds ten
# windows (core/gesture_pace.hpp), so the fourth round is the last to open any. Each round is
# the main page's ("a") or, through a message, a page of another port of the same machine's
# ("b"), which the main page opened in its first round.
ROUNDS = """<title>pagina</title><body style='margin:0;background:#fff'><script>
const plan = '{plan}', other = '{other}';
let popup = null;
// The next round starts 5.1 s after the last window of this one.
const next = (r) => {{ if (r + 1 < plan.length) setTimeout(() => round(r + 1), 5100); }};
addEventListener('message', (e) => next(e.data));
function round(r) {{
  if (plan[r] === 'b') return popup.postMessage(r, '*');  // answered once it has opened them
  for (let i = 0; i < 3; i++) {{
    if (r === 0 && i === 0 && other) popup = window.open(other + '/b', '_blank');
    else window.open('/a' + r + '-' + i, '_blank');
  }}
  next(r);
}}
setTimeout(() => round(0), 500);
</script>"""
OTHER_PORT = """<title>b</title><body style='margin:0;background:#fff'><script>
addEventListener('message', (e) => {
  for (let i = 0; i < 3; i++) window.open('/b' + e.data + '-' + i, '_blank');
  e.source.postMessage(e.data, '*');
});
</script>"""


@pytest.mark.parametrize("plan", ["aaaa", "abab"], ids=["one-port", "two-ports"])
def test_three_windows_every_five_seconds_reach_the_question_after_ten(desk, servers, plan):
    other = servers.http({"/b": Reply(body=OTHER_PORT)}) if "b" in plan else None
    body = ROUNDS.format(plan=plan, other=other.base if other else "")
    app, main, server = open_at_desk(desk, servers, body)
    asking = desk.window(app, "b") if other else main

    def opened():
        return [p for p in server.paths() + (other.paths() if other else [])
                if re.match(r"/[ab]\d|/b$", p)]

    wait_until(lambda: len(opened()) >= 10, 40, what=f"ten windows (so far {opened()})")
    wait_until(lambda: prompt_box(desk.screen, asking), 15, what="the question")
    time.sleep(1)
    assert len(opened()) == 10, opened()


# A report window kept up to date by its name, as server pages do: each update once the last
# one has loaded (it tells the page), so that none replaces one that has not reached the server.
REUSE = """<title>pagina</title><body style='margin:0;background:#fff'><script>
let n = 0;
addEventListener('message', () => { if (++n < 8) window.open('/relatorio?n=' + n, 'rel'); });
window.open('/relatorio?n=0', 'rel');
</script>"""
REPORT = """<title>rel</title><script>
document.title = 'rel ' + new URLSearchParams(location.search).get('n');
opener.postMessage('carregado', '*');
</script>"""


def test_a_window_reused_by_its_name_is_not_paced(desk, servers):
    app, main, server = open_at_desk(desk, servers, REUSE, **{"/relatorio": Reply(body=REPORT)})
    desk.window(app, "rel 7", timeout=40)
    assert requested(server, "/relatorio") == [f"/relatorio?n={n}" for n in range(8)]
    assert prompt_box(desk.screen, main) is None


# An empty window opened at once, whose address the page sets once an answer arrives (a save
# first, as Jupyter's "Download as" does): the window's download comes long after the click.
LATER = """const w = window.open();
fetch('/guardar').then(() => { w.location = arguments[0]; });
return w !== null;"""
LATER_ROUTES = {
    "/": Reply(body=PAGE),
    "/guardar": Reply(body="ok", delay=1.5),
    **{f"/{name}": Reply(content_type="text/csv", body=CSV, headers=(
        ("Content-Disposition", f'attachment; filename="{name}"'),)) for name in ("a.csv", "b.csv")},
}


def prompt_anywhere(screen):
    """The first window that shows a question over its page, or None."""
    return next((w for w in screen.toplevels() if prompt_box(screen, w)), None)


def test_an_empty_window_opened_by_a_click_carries_it_to_its_download(page, servers, screen,
                                                                     sandbox):
    site = servers.http(LATER_ROUTES)
    page.go(site.url("/"))
    wid = main_window(screen)
    folder = downloads(sandbox)
    # Two clicks within a minute: each one's file is saved, and nobody is asked.
    for n, name in enumerate(["a.csv", "b.csv"]):
        assert run_at_click(page, screen, sandbox.env(), wid, LATER, "/" + name)
        wait_until(lambda: files_in(folder) == ["a.csv", "b.csv"][:n + 1], 20,
                   what=f"{name} saved (now {files_in(folder)})")
        wait_until(lambda: len(page.handles()) == 1, 10, what="the empty window to go")
    assert prompt_anywhere(screen) is None


def test_an_empty_window_opened_without_a_click_downloads_at_the_servers_pace(page, servers,
                                                                             screen, sandbox):
    site = servers.http(LATER_ROUTES)
    page.go(site.url("/"))
    main_window(screen)
    folder = downloads(sandbox)
    assert page.script(LATER, "/a.csv")
    wait_until(lambda: files_in(folder) == ["a.csv"], 20, what="the first file")
    assert page.script(LATER, "/b.csv")
    wait_until(lambda: prompt_anywhere(screen), 20, what="the question about the second file")
    assert files_in(folder) == ["a.csv"]


# Windows without a click from pages on several names of one machine, each name with a budget
# of its own: the main page opens a page on each of three other names; once the main page's
# burst has passed, it has each of them ask for three windows at the same moment. The nine
# would all open by the names' own budgets; all servers together keep six within five seconds.
TREE = """<title>pagina</title><body style='margin:0;background:#fff'><script>
const branches = {names!r}.map((n, i) => window.open(n + '/ramo' + i, '_blank'));
let ready = 0;
addEventListener('message', () => {{
  if (++ready === branches.length)
    setTimeout(() => branches.forEach((b) => b.postMessage('abrir', '*')), 5500);
}});
</script>"""
BRANCH = """<title>ramo</title><script>
addEventListener('message', () => {
  for (let i = 0; i < 3; i++) window.open(location.pathname + '-folha' + i, '_blank');
});
opener.postMessage('pronto', '*');
</script>"""


def test_windows_without_a_click_of_every_name_of_a_machine_share_one_bound(page, servers,
                                                                            screen):
    branch = {**{f"/ramo{b}": Reply(body=BRANCH) for b in range(3)},
              **{f"/ramo{b}-folha{i}": Reply(body="<title>folha</title>")
                 for b in range(3) for i in range(3)}}
    main = servers.http({"/": Reply(body=""), **branch})
    others = [servers.http(branch, host=f"127.0.0.{n}") for n in (2, 3)]
    names = [main.base.replace("127.0.0.1", "localhost")] + [o.base for o in others]
    main.set_route("/", Reply(body=TREE.format(names=names)))
    page.go(main.url("/"))

    def leaves():
        return [p for s in [main] + others for p in s.paths() if "-folha" in p]

    wait_until(lambda: len([p for s in [main] + others for p in s.paths() if p.startswith(
        "/ramo") and "-" not in p]) == 3,
               20, what=f"the three branches ({[s.paths() for s in [main] + others]})")
    wait_until(lambda: len(leaves()) >= 6, 30, what=f"the windows of the branches ({leaves()})")
    wait_until(lambda: prompt_anywhere(screen), 20, what="the question of the third branch")
    time.sleep(1)
    assert len(leaves()) == 6, leaves()
