"""A text dragged inside a page and dropped into a field leaves nothing behind: the drag's
picture goes away with the drop, and the next click at that place reaches the page. A plain run
under openbox, with real pointer drags (xdotool)."""

import time

from Xlib import X, display

from harness.app import LOCAL_TITLE
from harness.servers import Reply, json_reply
from harness.xserver import drag, wait_until, xdotool

TITLE = "Arrastar"
# The phrase and the field at fixed places; the title tells what the field holds and where the
# page was last clicked.
PAGE = f"""<title>{TITLE}</title><body style="margin:0;height:100vh;font:40px sans-serif">
<p style="position:absolute;left:100px;top:100px;margin:0">frase para arrastar</p>
<input id="campo" style="position:absolute;left:100px;top:300px;width:600px;font:40px sans-serif">
<script>
campo.addEventListener('input', () => {{ document.title = 'campo: ' + campo.value; }});
addEventListener('mousedown', (e) => {{ if (e.target !== campo) document.title = 'clique'; }});
</script>"""
WORD = (140, 125)  # inside "frase", in the page
FIELD = (300, 325)


def drag_pictures(name):
    """The viewable override-redirect windows larger than a pixel (GDK keeps 1 × 1 helper
    windows off screen): a drag's picture, a menu."""
    d = display.Display(name)
    try:
        found = []
        for window in d.screen().root.query_tree().children:
            attributes = window.get_attributes()
            if attributes.override_redirect and attributes.map_state == X.IsViewable:
                geometry = window.get_geometry()
                if geometry.width > 1 and geometry.height > 1:
                    found.append(window.id)
        return found
    finally:
        d.close()


def test_a_text_drop_leaves_no_drag_picture_on_screen(desk, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=PAGE)})
    app = desk.start()
    desk.focus(desk.window(app, LOCAL_TITLE))
    desk.type(server.base)
    desk.key("Return")
    window = desk.window(app, TITLE)
    time.sleep(1)  # painted
    x, y, width, height = desk.screen.geometry(window)
    top = y + height - 950  # the page's top, under the menu bar
    word = (x + WORD[0], top + WORD[1])
    field = (x + FIELD[0], top + FIELD[1])
    assert not drag_pictures(desk.display.name)

    for drops in (1, 2):  # the next drag too
        xdotool(desk.xenv, "mousemove", str(word[0]), str(word[1]))
        xdotool(desk.xenv, "click", "--repeat", "2", "1")  # selects the word
        time.sleep(0.5)
        drag(desk.xenv, word, field)
        wait_until(lambda: desk.screen.name(window).count("frase") == drops, 10,
                   what="the word in the field")
        wait_until(lambda: not drag_pictures(desk.display.name), 5,
                   what="the drag's picture to go")
        # A click where the text was dropped reaches the page, not a picture over it.
        desk.click(field[0], field[1] - 60)
        wait_until(lambda: desk.screen.name(window) == "clique", 5, what="the click on the page")
        time.sleep(1)  # the next clicks are a double click of their own
