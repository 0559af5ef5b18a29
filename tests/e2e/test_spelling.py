"""Spell check of text fields in Brazilian Portuguese: misspelt words typed into a field get
the engine's red underline, Portuguese words do not, and a field with spellcheck=false stays
unmarked whatever it holds."""

import os
from pathlib import Path

import pytest
from PIL import Image

from harness.chooser import screenshots_folder
from harness.servers import Reply
from harness.xserver import screenshot, wait_until, xdotool

# Each field, its attributes, what is typed into it, and whether it shows the underline.
FIELDS = [
    ("certo", "", "Bom dia cidade ", False),
    ("errado", "", "Bom dia cidadi estudio ", True),
    ("editavel", "contenteditable", "Bom dia cidadi estudio ", True),
    ("desligado", "spellcheck=false", "Bom dia cidadi estudio ", False),
]

STYLE = """<style>body{margin:0;background:#fff} .f{display:block;margin:30px 20px;width:700px;
height:60px;font:32px sans-serif;color:#000;background:#fff;border:1px solid #ccc;outline:none;
resize:none;caret-color:transparent}</style>"""


def page_body():
    fields = []
    for name, attribute, _, _ in FIELDS:
        if attribute == "contenteditable":
            fields.append(f"<div id={name} class=f contenteditable></div>")
        else:
            fields.append(f"<textarea id={name} class=f {attribute}></textarea>")
    return "<title>ortografia</title>" + STYLE + "".join(fields)


def value(page, name):
    return page.script(f"const f = document.getElementById('{name}');"
                       " return (f.value === undefined ? f.textContent : f.value).replace(/\u00a0/g, ' ')")


def red_pixels(image, box):
    """Pixels of the spelling marker's red inside a box of the screenshot."""
    left, top, right, bottom = box
    pixels = image.crop((left, top, right, bottom)).getdata()
    return sum(1 for r, g, b in pixels if r > 150 and g < 110 and b < 110)


@pytest.fixture
def typed_fields(page, servers, screen, sandbox):
    """The fields' boxes in a screenshot of the window, once the words are in them."""
    site = servers.http({"/": Reply(body=page_body())})
    page.go(site.url("/"))
    wid = wait_until(lambda: screen.windows_named("ortografia"), 10, what="the page")[0]
    env = sandbox.env()
    for name, _, text, _ in FIELDS:
        page.script(f"document.getElementById('{name}').focus()")
        xdotool(env, "type", "--delay", "20", text)
        wait_until(lambda: value(page, name) == text, 10, what=f"the words in {name}")
    page.script("document.activeElement.blur()")
    path = screenshots_folder() / "ortografia.png"
    screenshot(screen.display_name, wid, path)
    image = Image.open(path).convert("RGB")
    # The window's picture holds the menu bar above the page.
    top = image.size[1] - page.script("return innerHeight")
    boxes = {}
    for name, _, _, _ in FIELDS:
        r = page.script(f"const r = document.getElementById('{name}').getBoundingClientRect();"
                        " return [r.left, r.top, r.right, r.bottom]")
        boxes[name] = (int(r[0]), top + int(r[1]), int(r[2]), top + int(r[3]))
    return wid, path, boxes


def test_misspelt_words_are_underlined_unless_the_field_asks_for_no_spell_check(
        typed_fields, screen):
    wid, path, boxes = typed_fields

    def marks():
        screenshot(screen.display_name, wid, path)
        image = Image.open(path).convert("RGB")
        return {name: red_pixels(image, boxes[name]) > 20 for name, _, _, _ in FIELDS}

    expected = {name: marked for name, _, _, marked in FIELDS}
    # The engine checks a word once it is typed, after a moment.
    wait_until(lambda: marks() == expected, 10, what=f"the underlines {expected}")


def app_pid(zev_gc, home):
    """The pid of the app's UI process that runs with this HOME."""
    for entry in Path("/proc").glob("[0-9]*"):
        try:
            if os.readlink(entry / "exe") != str(Path(zev_gc).resolve()):
                continue
            variables = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if f"HOME={home}".encode() in variables:
            return int(entry.name)
    return None


def private_dirty_mib(pid):
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        if line.startswith("Private_Dirty:"):
            return int(line.split()[1]) / 1024
    return 0.0


# Reading the pt-BR dictionary adds some 37 MiB to the UI process, for good.
DICTIONARY_MIB = 25


def test_the_dictionary_is_read_when_the_operator_first_types_not_before(page, servers, screen,
                                                                          sandbox, zev_gc):
    site = servers.http({"/": Reply(body="<title>campo</title><textarea id=t></textarea>")})
    page.go(site.url("/"))
    wait_until(lambda: screen.windows_named("campo"), 10, what="the page")
    pid = wait_until(lambda: app_pid(zev_gc, sandbox.home), 10, what="the app's process")
    readings = []

    def settled():
        # Painting's buffers come and go for a second or two; the app gives its heap back after.
        readings.append(private_dirty_mib(pid))
        return len(readings) >= 8 and max(readings[-8:]) - min(readings[-8:]) <= 2
    # Well past the moment after the first page at which the dictionary used to be read.
    wait_until(settled, 60, interval=0.5, what="the memory to settle")
    before = readings[-1]

    page.script("document.getElementById('t').focus()")
    xdotool(sandbox.env(), "type", "--delay", "20", "Bom dia ")
    wait_until(lambda: value(page, "t") == "Bom dia ", 10, what="the words")
    page.script("document.activeElement.blur()")  # no caret left blinking: painting stops
    readings.clear()
    wait_until(lambda: settled() and readings[-1] >= before + DICTIONARY_MIB, 60, interval=0.5,
               what=f"the dictionary to be read (the UI process held {before:.1f} MiB)")
