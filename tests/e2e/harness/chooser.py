"""The chooser page as the tests see it: its storage, what it shows, and the operator's
actions done through the page's own elements."""

import json
import os
from pathlib import Path

from .app import LOCAL_PAGE
from .xserver import screenshot, wait_until

SERVERS_KEY = "zev-servidores"
LAST_KEY = "zev-ultimo"
CHOOSE = LOCAL_PAGE + "?escolher=1"

WAITING = "DIGITE O ENDEREÇO DO SERVIDOR"
READY = "CLIQUE AQUI PARA ABRIR"
CHECKING = "CONFERINDO O SERVIDOR…"

_STATE = """
const $ = (id) => document.getElementById(id);
const shown = (el) => !el.hidden && getComputedStyle(el).display !== 'none';
const boxes = [...$('msg').children];
return {
  title: document.title,
  role: document.body.className,
  screen: shown($('conectando')) ? 'abrindo' : shown($('escolha')) ? 'escolha' : 'nenhuma',
  opening: $('conectando-nome').textContent,
  messages: boxes.map((b) => ({classes: b.className, text: b.textContent,
                               elements: b.childElementCount})),
  button: {disabled: $('abrir').disabled, text: $('abrir').textContent},
  retry: shown($('tentativa')) ? $('tentativa-texto').textContent : null,
  listed: shown($('salvos')),
  rows: [...$('lista').children].map((r) => ({
    classes: r.className, tooltip: r.title,
    parts: [...r.children].map((c) => [c.tagName.toLowerCase(), c.className, c.textContent]),
    elements: r.querySelectorAll('*').length,
  })),
};
"""


def message(state):
    """The one message shown, or None."""
    boxes = state["messages"]
    assert len(boxes) <= 1, boxes
    if not boxes:
        return None
    assert boxes[0]["classes"] == "msg erro" and boxes[0]["elements"] == 0, boxes
    return boxes[0]["text"]


def names(state):
    """The display name of each listed row."""
    return [next(text for tag, _, text in row["parts"] if tag == "b") for row in state["rows"]]


def record(base, papel="gc", apelido=""):
    return {"base": base, "papel": papel, "apelido": apelido}


class Chooser:
    """The chooser page in the driven app's main window."""

    def __init__(self, page):
        self.page = page

    def load(self, query=""):
        self.page.go(LOCAL_PAGE + query)
        self.wait_ready()

    def start(self):
        """Loads the page as the app does at start, and does not wait: it may reopen the last
        server and leave at once."""
        self.page.go(LOCAL_PAGE)

    def wait_ready(self):
        """Waits until the page knows its role (the host answered `produto`)."""
        wait_until(lambda: self.page.script(
            "return document.body && document.body.className === 'gc'"), 10,
            what="the chooser to know its role")

    def seed(self, servers=None, last=None, raw=None):
        """Replaces the stored entries (servers as a list, or raw text), then loads the page
        with ?escolher=1 so that seeding opens nothing."""
        if self.page.location().split("?")[0] != LOCAL_PAGE:
            self.page.go(CHOOSE)
        text = raw if raw is not None else None if servers is None else json.dumps(servers)
        self.page.script("""
            const [key, text, lastKey, last] = arguments;
            localStorage.clear();
            if (text !== null) localStorage.setItem(key, text);
            if (last !== null) localStorage.setItem(lastKey, last);""",
                         SERVERS_KEY, text, LAST_KEY, last)

    def stored_text(self):
        """(zev-servidores, zev-ultimo) as stored; readable only from the local page."""
        return tuple(self.page.script(
            "return [localStorage.getItem(arguments[0]), localStorage.getItem(arguments[1])]",
            SERVERS_KEY, LAST_KEY))

    def stored(self):
        text, last = self.stored_text()
        return (None if text is None else json.loads(text)), last

    def state(self):
        return self.page.script(_STATE)

    def wait_state(self, condition, timeout=10, what="the chooser's state"):
        return wait_until(lambda: (s := self.state()) and condition(s) and s, timeout,
                          interval=0.05, what=what)

    def fill(self, endereco, apelido=None):
        """Types into the fields as an edit does (the page sees an input event)."""
        self.page.script("""
            const [endereco, apelido] = arguments;
            const set = (id, value) => {
              const el = document.getElementById(id);
              el.value = value;
              el.dispatchEvent(new Event('input', {bubbles: true}));
            };
            if (apelido !== null) set('apelido', apelido);
            set('endereco', endereco);""", endereco, apelido)

    def submit(self):
        """Submits the form as the add button does."""
        self.page.script("document.getElementById('novo').requestSubmit()")

    def add(self, endereco, apelido=None):
        self.fill(endereco, apelido)
        self.submit()

    def click_row(self, index, part=None):
        """Clicks a row (or the element of class `part` inside it)."""
        self.page.script("""
            const row = document.getElementById('lista').children[arguments[0]];
            (arguments[1] ? row.querySelector('.' + arguments[1]) : row).click();""",
                         index, part)

    def cancel_retries(self):
        self.page.script("document.getElementById('cancelar').click()")

    def choose_another(self):
        # After the script returns: the click navigates, which would cut the script short.
        self.page.script("setTimeout(() => document.getElementById('outro').click(), 0)")

    def wait_server_page(self, server, timeout=10):
        self.page.wait_location(server.base + "/", timeout)


def screenshots_folder():
    """Where the run keeps its screenshots: the build tree when CTest runs the tests."""
    folder = Path(os.environ.get("ZEV_E2E_SCREENSHOTS", "screenshots"))
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def save_screenshot(screen, title, name):
    """Saves the window with this title as <name>.png in the screenshots folder."""
    (window,) = wait_until(lambda: screen.windows_named(title), 10, what=f"a window '{title}'")
    path = screenshots_folder() / f"{name}.png"
    screenshot(screen.display_name, window, path)
    return path
