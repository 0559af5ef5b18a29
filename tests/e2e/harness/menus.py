"""The application menu as the running app shows it: its model as GTK exports it on the
session bus, and where its labels are drawn on the screen, for real pointer clicks."""

import json
import subprocess
from collections import Counter

from Xlib import X

from .xserver import wait_until

# Runs in a child process with the app's session bus; prints the menu bar as JSON.
_READ = r"""
import json, sys
import gi
gi.require_version("Gtk", "4.0")
from gi.repository import Gio, GLib, Gtk

app_id = sys.argv[1]
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
path = "/" + app_id.replace(".", "/") + "/menus/menubar"
bar = Gio.DBusMenuModel.get(bus, app_id, path)
models = [bar]

def attributes(model, i):
    found = {}
    it = model.iterate_item_attributes(i)
    while it.next():
        found[it.get_name()] = it.get_value().unpack()
    return found

def links(model, i):
    found = {}
    it = model.iterate_item_links(i)
    while it.next():
        found[it.get_name()] = it.get_value()
    return found

def read(model):
    items = []
    for i in range(model.get_n_items()):
        item = attributes(model, i)
        for name, linked in links(model, i).items():
            if linked not in models:
                models.append(linked)  # a model is fetched once something reads it
            item[name] = read(linked)
        accel = item.get("accel")
        if accel:
            item["shown"] = Gtk.accelerator_get_label(*Gtk.accelerator_parse(accel)[1:])
        items.append(item)
    return items

context = GLib.MainContext.default()
last, stable = None, 0
for _ in range(200):  # at most about 10 s
    GLib.usleep(50000)
    while context.pending():
        context.iteration(False)
    now = read(bar)
    stable = stable + 1 if now == last and now else 0
    last = now
    if stable >= 4:
        break
print(json.dumps(last))
"""


def read_menubar(env, app_id):
    """The menu bar's model: a list of submenus, each {"label", "submenu": [sections of
    items]}, every item with its attributes ("label", "action", "target", "accel") and the
    shortcut text GTK shows for its accel ("shown")."""
    result = subprocess.run(["/usr/bin/python3", "-c", _READ, app_id], env=env, check=True,
                            capture_output=True, text=True, timeout=30)
    return json.loads(result.stdout)


def pixels(screen, wid, x, y, width, height):
    """Rows of (r, g, b) of a part of a window."""
    image = screen._window(wid).get_image(x, y, width, height, X.ZPixmap, 0xffffffff)
    data = image.data
    return [[(data[(r * width + c) * 4 + 2], data[(r * width + c) * 4 + 1],
              data[(r * width + c) * 4]) for c in range(width)] for r in range(height)]


def _common(rows):
    """The most frequent colour: the background of a menu or of the menu bar."""
    return Counter(p for row in rows for p in row).most_common(1)[0][0]


def _ink(rgb, background):
    """Whether a pixel is drawn on the background (text), whatever the theme's colours."""
    return sum(abs(a - b) for a, b in zip(rgb, background)) > 180


def _runs(flags, gap):
    """(start, end) of the runs of True, merging runs less than gap apart."""
    runs = []
    for i, on in enumerate(flags):
        if not on:
            continue
        if runs and i - runs[-1][1] <= gap:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    return [tuple(r) for r in runs]


def label_columns(screen, wid, top, height, width, gap=8):
    """Horizontal spans of the labels on the menu bar's band at [top, top + height)."""
    rows = pixels(screen, wid, 0, top, width, height)
    background = _common(rows)
    return _runs([any(_ink(row[c], background) for row in rows) for c in range(width)], gap)


def label_rows(screen, wid, gap=4):
    """Vertical spans of the text lines of a pop-up menu."""
    _, _, width, height = screen.geometry(wid)
    edge = 8  # the rounded border, and the corners outside it
    rows = pixels(screen, wid, edge, edge, width - 2 * edge, height - 2 * edge)
    background = _common(rows)
    return [(top + edge, bottom + edge)
            for top, bottom in _runs([any(_ink(p, background) for p in row) for row in rows], gap)]


def _painted(screen, wid):
    """Whether a menu has been drawn: most of its pixels have its background colour, which is
    not the black of a window not drawn yet."""
    _, _, width, height = screen.geometry(wid)
    edge = 8  # inside the rounded border
    inside = pixels(screen, wid, edge, edge, width - 2 * edge, height - 2 * edge)
    background = _common(inside)
    same = [p == background for row in inside for p in row]
    return background != (0, 0, 0) and sum(same) > 0.4 * len(same)


def _settled(read, what, timeout=5):
    """read() once it gives the same non-empty value twice in a row, 0.1 s apart."""
    previous = [None]

    def same():
        now = read()
        settled = bool(now) and now == previous[0]
        previous[0] = now
        return now if settled else None

    return wait_until(same, timeout, interval=0.1, what=what)


class MenuBar:
    """Opens a window's menus and chooses their items with real pointer clicks."""

    def __init__(self, screen, env, click):
        self.screen = screen
        self.env = env
        self.click = click

    def titles(self, wid, bar_height):
        x0, y0, width, _ = self.screen.geometry(wid)
        return [(x0 + (a + b) // 2, y0 + bar_height // 2)
                for a, b in label_columns(self.screen, wid, 2, bar_height - 4, min(width, 800))]

    def choose(self, wid, bar_height, submenu, row):
        """Clicks the submenu's title (by its place in the bar) and then its row-th item."""
        before = set(self.screen.toplevels())
        titles = _settled(lambda: self.titles(wid, bar_height), "the menu bar's titles")
        self.click(self.env, *titles[submenu])
        popup = wait_until(lambda: [w for w in self.screen.toplevels() if w not in before],
                           5, what="the menu to open")[-1]
        wait_until(lambda: _painted(self.screen, popup), 5, what="the menu to be drawn")
        def lines():
            # A menu drawn in parts under load shows fewer lines at first.
            found = label_rows(self.screen, popup)
            return found if len(found) > row else None

        rows = _settled(lines, f"the menu to show line {row}")
        px, py, pw, _ = self.screen.geometry(popup)
        top, bottom = rows[row]
        self.click(self.env, px + pw // 2, py + (top + bottom) // 2)
        wait_until(lambda: popup not in self.screen.toplevels(), 5, what="the menu to close")
