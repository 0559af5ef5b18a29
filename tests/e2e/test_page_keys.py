"""The keys that the engine and GTK bind by themselves, pressed with real keys at a desktop
(openbox, a plain run): each is only a key for the page, none ends the app; a terminal page gets
F7 as its terminal sequence; F10 is the page's first and opens the menu when the page leaves it
alone; one Ctrl+Z takes back one step of a page's own history."""

import subprocess
from urllib.parse import parse_qs, urlsplit

import pytest

from harness.app import LOCAL_TITLE
from harness.servers import PAPEL_PATH, Reply, json_reply
from harness.xserver import wait_until

# A page with a focused text field that leaves every key alone and tells the server each key
# that reached it (its code and modifiers), the modifier keys themselves aside.
FIELD = """<title>campo</title>
<body style="margin:0;background:#fff"><input id="campo" autofocus>
<script>
  let sent = Promise.resolve();  // one request after the other, in the order of the keys
  const send = (path) => { sent = sent.then(() => fetch(path)).catch(() => {}); };
  addEventListener("keydown", (e) => {
    if (["Control", "Shift", "Alt", "Meta"].includes(e.key)) return;
    const m = (e.ctrlKey ? "c" : "") + (e.shiftKey ? "s" : "") + (e.altKey ? "a" : "");
    send("/tecla?code=" + e.code + "&m=" + m);
    if (e.code === "KeyZ" && !e.ctrlKey) setTimeout(() => fetch("/ainda"), 2000);
  });
</script>"""

# A web terminal without a text field: it sends its shell what a terminal sends for each key
# (xterm's sequences, with the modifiers) and takes those keys for itself.
TERMINAL = r"""<title>terminal</title>
<body style="margin:0;background:#000;color:#0c0;font:16px monospace"><pre>$ </pre>
<script>
  const FKEYS = {F1: "\x1bOP", F2: "\x1bOQ", F3: "\x1bOR", F4: "\x1bOS", F5: "\x1b[15~",
                 F6: "\x1b[17~", F7: "\x1b[18~", F8: "\x1b[19~", F9: "\x1b[20~",
                 F10: "\x1b[21~", F11: "\x1b[23~", F12: "\x1b[24~"};
  const OTHERS = {Escape: "\x1b", Insert: "\x1b[2~", Tab: "\t"};
  function sequence(e) {
    const mod = 1 + (e.shiftKey ? 1 : 0) + (e.altKey ? 2 : 0) + (e.ctrlKey ? 4 : 0);
    const f = FKEYS[e.key];
    if (f && mod === 1) return f;
    if (f) return f.endsWith("~") ? f.replace("~", ";" + mod + "~") : "\x1b[1;" + mod + f.slice(-1);
    if (OTHERS[e.key] && mod === 1) return OTHERS[e.key];
    if (e.key.length === 1 && !e.ctrlKey && !e.altKey) return e.key;
    return null;
  }
  let sent = Promise.resolve();  // one request after the other, in the order of the keys
  const send = (path) => { sent = sent.then(() => fetch(path)).catch(() => {}); };
  addEventListener("keydown", (e) => {
    const s = sequence(e);
    if (s === null) return;
    e.preventDefault();
    send("/tecla?s=" + encodeURIComponent(s));
    if (s === "z") setTimeout(() => fetch("/ainda"), 2000);
  });
</script>"""

# Every key that GTK 4.8's text view and window or the engine bind by themselves, beside the
# app's own (F5, F6, F11, F10): with the code and modifiers the page reads, and what a terminal
# sends for it (None: a key a terminal leaves alone).
KEYS = [
    ("F6", "F6", "", "\x1b[17~"),
    ("F7", "F7", "", "\x1b[18~"),
    ("F8", "F8", "", "\x1b[19~"),
    ("F9", "F9", "", "\x1b[20~"),
    ("F10", "F10", "", "\x1b[21~"),
    ("F11", "F11", "", "\x1b[23~"),
    ("F12", "F12", "", "\x1b[24~"),
    ("ctrl+F7", "F7", "c", "\x1b[18;5~"),
    ("shift+F7", "F7", "s", "\x1b[18;2~"),
    ("alt+F7", "F7", "a", "\x1b[18;3~"),
    ("alt+F8", "F8", "a", "\x1b[19;3~"),
    ("shift+F10", "F10", "s", "\x1b[21;2~"),
    ("Menu", "ContextMenu", "", None),
    ("ctrl+shift+i", "KeyI", "cs", None),
    ("ctrl+shift+d", "KeyD", "cs", None),
    ("ctrl+period", "Period", "c", None),
    ("ctrl+semicolon", "Semicolon", "c", None),
    ("Insert", "Insert", "", "\x1b[2~"),
    ("ctrl+Tab", "Tab", "c", None),
    ("ctrl+z", "KeyZ", "c", None),
    ("ctrl+shift+z", "KeyZ", "cs", None),
    ("ctrl+y", "KeyY", "c", None),
]
MARK = "x"  # typed after each key: the page has the keyboard again


def page_server(servers, body):
    return servers.http({PAPEL_PATH: json_reply({"papel": "gc"}), "/": Reply(body=body),
                         "/tecla": Reply(content_type="text/plain"),
                         "/ainda": Reply(content_type="text/plain")})


def opened(desk, server, title):
    """A plain run of the app on the server's page; returns (app, window)."""
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    return app, desk.window(app, title)


def received(server):
    """What the page told the server about each key: (code, modifiers) or a sequence."""
    found = []
    for path in server.paths():
        parts = urlsplit(path)
        if parts.path != "/tecla":
            continue
        query = parse_qs(parts.query, keep_blank_values=True)
        found.append(query["s"][0] if "s" in query else (query["code"][0], query["m"][0]))
    return found


def marks(server):
    return sum(1 for r in received(server) if r in (MARK, ("KeyX", "")))


def ended(app, when):
    return f"the app ended {when}: {app.stderr()[-2000:]}"


def focus(desk, app, wid, when):
    """Gives the app's window the keyboard; fails with the app's last words when it has gone."""
    try:
        desk.focus(wid)
    except (subprocess.CalledProcessError, AssertionError):
        assert app.running(), ended(app, when)
        raise


def wait_alive(desk, app, server, what, condition):
    def done():
        assert app.running(), ended(app, f"waiting for {what}")
        return condition()
    wait_until(done, 20, what=what)


@pytest.mark.parametrize("body, title", [(FIELD, "campo"), (TERMINAL, "terminal")],
                         ids=["text-field", "terminal"])
def test_no_key_of_the_engine_or_gtk_ends_the_app_and_each_reaches_the_page(desk, servers, body,
                                                                            title):
    server = page_server(servers, body)
    app, main = opened(desk, server, title)
    for step, (key, _, _, _) in enumerate(KEYS, start=1):
        focus(desk, app, main, f"before {key}")
        desk.key(key, "Escape")  # Escape closes whatever the key opened (a menu, a chooser)
        focus(desk, app, main, f"after {key}")
        desk.key(MARK)
        wait_alive(desk, app, server, f"the page to have the keyboard after {key}",
                   lambda: marks(server) == step)
    desk.key("z")  # the page reports two seconds later, well past the caret's next blink
    wait_alive(desk, app, server, "the page's report after the last key",
               lambda: "/ainda" in server.paths())
    assert app.running(), ended(app, "after the last key")

    got = [r for r in received(server)
           if r not in (MARK, "\x1b", "z", ("KeyX", ""), ("Escape", ""), ("KeyZ", ""))]
    if body is TERMINAL:
        assert "\x1b[18~" in got  # F7, as a terminal sends it to its shell
        assert got == [sequence for _, _, _, sequence in KEYS if sequence]
    else:
        assert got == [(code, modifiers) for _, code, modifiers, _ in KEYS]


@pytest.mark.parametrize("body, title", [(TERMINAL, "terminal"), (FIELD, "campo")],
                         ids=["page-takes-f10", "page-leaves-f10"])
def test_f10_is_the_pages_first_and_opens_the_menu_when_the_page_leaves_it(desk, servers, body,
                                                                           title):
    server = page_server(servers, body)
    app, main = opened(desk, server, title)
    desk.focus(main)
    before = set(desk.screen.toplevels())
    if body is TERMINAL:
        desk.key("F10", MARK)  # a menu that opened would take the mark
        wait_alive(desk, app, server, "the mark to reach the terminal", lambda: marks(server))
        assert received(server) == ["\x1b[21~", MARK]
        assert not set(desk.screen.toplevels()) - before
        return
    desk.key("F10")
    wait_until(lambda: set(desk.screen.toplevels()) - before, 10, what="the menu to open")
    wait_until(lambda: received(server), 10, what="the page to have had F10")
    desk.key("Escape")
    wait_until(lambda: not set(desk.screen.toplevels()) - before, 10, what="the menu to close")
    desk.key(MARK)
    wait_alive(desk, app, server, "the keyboard to be the page's again", lambda: marks(server))
    assert received(server) == [("F10", ""), ("KeyX", "")]


# An editor with a history of its own, as code editors have: Esc ends a step, Ctrl+Z takes
# back the last one. It is busy for a while after each "2", as a page that re-draws a graph
# for each change of its query.
EDITOR = """<title>editor</title>
<body style="margin:0;background:#fff">
<div id="ed" contenteditable style="border:1px solid #888;min-height:2em"></div>
<script>
  ed.focus();
  let sent = Promise.resolve();
  const send = (path) => { sent = sent.then(() => fetch(path)).catch(() => {}); };
  const steps = [""];
  addEventListener("keydown", (e) => {
    if (e.key === "Escape") steps.push(ed.textContent);
    if (e.ctrlKey && e.key === "z") {
      e.preventDefault();
      ed.textContent = steps.length > 1 ? steps.pop() : steps[0];
      send("/passo?t=" + encodeURIComponent(ed.textContent));
    }
    if (e.key === "2") {
      const x = new XMLHttpRequest();
      x.open("GET", "/ocupada", false);
      x.send();
      const start = Date.now();
      while (Date.now() - start < 3000) {}
    }
    if (e.key === "x") send("/passo?fim");
  });
  addEventListener("input", (e) => send("/passo?input=" + e.inputType));
</script>"""


def test_one_ctrl_z_takes_back_one_step_of_a_busy_editor(desk, servers):
    server = servers.http({PAPEL_PATH: json_reply({"papel": "gc"}), "/": Reply(body=EDITOR),
                           "/passo": Reply(content_type="text/plain"),
                           "/ocupada": Reply(content_type="text/plain")})
    app, main = opened(desk, server, "editor")
    desk.focus(main)
    desk.type("up")
    desk.key("Escape")
    desk.type(" * 2")
    wait_until(lambda: "/ocupada" in server.paths(), 10, what="the editor to be busy")
    desk.key("ctrl+z", MARK)
    wait_alive(desk, app, server, "the editor's undo and the mark",
               lambda: "/passo?fim" in server.paths())
    steps = [p for p in server.paths() if p.startswith("/passo?t=")]
    assert steps == ["/passo?t=up"]
    # The editor's own step only: the engine's undo of all the typing did not run besides.
    assert "/passo?input=historyUndo" not in server.paths()


PLAIN = """<title>simples</title>
<body style="margin:0;background:#fff"><input id="campo" autofocus>
<script>
  let sent = Promise.resolve();
  const send = (path) => { sent = sent.then(() => fetch(path)).catch(() => {}); };
  addEventListener("input", (e) => send("/passo?input=" + e.inputType + "&v=" +
                                        encodeURIComponent(campo.value)));
</script>"""


def test_one_ctrl_z_in_a_plain_field_is_one_undo_of_the_engine(desk, servers):
    server = servers.http({PAPEL_PATH: json_reply({"papel": "gc"}), "/": Reply(body=PLAIN),
                           "/passo": Reply(content_type="text/plain")})
    app, main = opened(desk, server, "simples")
    desk.focus(main)
    desk.type("up")
    desk.key("Escape")
    desk.type(" * 2")
    wait_until(lambda: "/passo?input=insertText&v=up%20*%202" in server.paths(), 10,
               what="the typing")
    desk.key("ctrl+z")
    wait_alive(desk, app, server, "the undo",
               lambda: any("historyUndo" in p for p in server.paths()))
    desk.type("k")
    wait_until(lambda: any(p.endswith("&v=k") for p in server.paths()), 10, what="the next key")
    undos = [p for p in server.paths() if "historyUndo" in p]
    # The engine keeps the typing of a field as one step, as Chromium does: one undo takes it
    # back whole, and once only.
    assert undos == ["/passo?input=historyUndo&v="]


STUCK = """<title>presa</title>
<body style="margin:0;background:#fff">
<script>
  addEventListener("keydown", (e) => {
    if (e.key !== "b") return;
    const x = new XMLHttpRequest();
    x.open("GET", "/presa", false);
    x.send();
    while (true) {}
  });
</script>"""


def test_f10_opens_the_menu_of_a_page_that_does_not_answer(desk, servers):
    server = servers.http({PAPEL_PATH: json_reply({"papel": "gc"}), "/": Reply(body=STUCK),
                           "/presa": Reply(content_type="text/plain")})
    app, main = opened(desk, server, "presa")
    desk.focus(main)
    desk.key("b")
    wait_until(lambda: "/presa" in server.paths(), 10, what="the page to be stuck")
    before = set(desk.screen.toplevels())
    desk.key("F10")
    wait_until(lambda: set(desk.screen.toplevels()) - before, 10, what="the menu to open")
    desk.key("Escape")
    wait_until(lambda: not set(desk.screen.toplevels()) - before, 10, what="the menu to close")
