"""Focus that shows, at a desktop: the button that Enter presses in a question is drawn as the
default, a button that has the keyboard shows a ring (also when a dialog takes the keyboard by
itself after a click in the page), and a finished download's notice stays until the operator
closes it or starts another download."""

import time

import pytest

from harness.app import LOCAL_TITLE
from harness.chooser import screenshots_folder
from harness.overlay import window_image
from harness.prompts import prompt_box_in
from harness.servers import Reply, json_reply
from harness.xserver import wait_until

ACCENT = (0xd9, 0x8c, 0x1a)  # the app's accent, the fill of a default button

WHITE = "<body style='margin:0;background:#fff'>"
LOCATION = ("<script>navigator.geolocation.getCurrentPosition(() => {}, () => {})</script>")
CONFIRM = ("<button style='width:100vw;height:100vh;border:0;background:#fff'"
           " onclick='confirm(\"Apagar o rundown?\")'>apagar</button>")


def is_accent(pixel):
    return all(abs(a - b) < 30 for a, b in zip(pixel, ACCENT))


def default_button(image, box):
    """The bounds of the accent-filled button inside box, or None."""
    left, top, right, bottom = box
    found = [(x, y) for y in range(top, bottom) for x in range(left, right)
             if is_accent(image.getpixel((x, y)))]
    if len(found) < 500:  # a ring alone is thin
        return None
    xs, ys = [p[0] for p in found], [p[1] for p in found]
    return min(xs), min(ys), max(xs), max(ys)


def has_ring(image, button):
    """Whether a light ring runs just outside the button's edges."""
    left, top, right, bottom = button
    edges = ([(x, top - d) for x in range(left + 8, right - 8) for d in (2, 3)] +
             [(x, bottom + d) for x in range(left + 8, right - 8) for d in (2, 3)])
    light = sum(1 for p in edges if min(image.getpixel(p)) > 180)
    return light > 0.4 * len(edges)


def open_page(desk, servers, body):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=body)})
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    main = desk.window(app, "foco")
    desk.focus(main)
    return main


def center_box(image):
    w, h = image.size
    return w // 2 - 300, h // 2 - 150, w // 2 + 300, h // 2 + 150


def question_box(image):
    return prompt_box_in(image)


def click_page(desk, wid):
    x, y, width, height = desk.screen.geometry(wid)
    time.sleep(0.5)  # the page's first paint
    desk.click(x + width // 2, y + height // 2)


# What asks, how it is found in the window's picture, what the operator does before the
# question has the keyboard (nothing: a dialog takes it by itself), then the key that gives it.
CASES = {
    "permissao": (LOCATION, question_box, None, "F6"),
    "confirmacao": (CONFIRM, center_box, click_page, None),
}


@pytest.mark.parametrize("case", CASES)
def test_the_default_button_is_marked_and_shows_a_ring_with_the_keyboard(desk, servers, case):
    body, find, before, key = CASES[case]
    main = open_page(desk, servers, "<title>foco</title>" + WHITE + body)
    if before:
        before(desk, main)

    def default_in_picture():
        image = window_image(desk.display.name, main)
        box = find(image)
        button = box and default_button(image, box)
        return button and (image, button)

    image, button = wait_until(default_in_picture, 10, what="a default button")
    if key:
        assert not has_ring(image, button)  # the keyboard is still in the page
        desk.key(key)
    wait_until(lambda: (shown := default_in_picture()) and has_ring(*shown), 5,
               what="the focus ring")
    window_image(desk.display.name, main).save(screenshots_folder() / f"foco-{case}.png")


CSV = "hora;item\n10:00;abertura\n"
DOWNLOADS = ("<a href='/um.csv' style='position:fixed;left:0;top:0;width:50vw;height:100vh'>um</a>"
             "<a href='/dois.csv' style='position:fixed;right:0;top:0;width:50vw;height:100vh'>"
             "dois</a>")


def attachment(name, pause=0.0):
    return Reply(content_type="text/csv", body=CSV * 200, pause=pause,
                 headers=(("Content-Disposition", f'attachment; filename="{name}"'),))


def notice_height(image):
    """How tall the dark notices in the window's bottom right corner are, together."""
    w, h = image.size
    x = w - 60
    dark = [y for y in range(h - 400, h) if max(image.getpixel((x, y))) < 80]
    return (max(dark) - min(dark)) if dark else 0


def test_a_finished_downloads_notice_stays_until_another_download(desk, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {
        "/": Reply(body="<title>foco</title>" + WHITE + DOWNLOADS),
        "/um.csv": attachment("um.csv"), "/dois.csv": attachment("dois.csv", pause=3)})
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    main = desk.window(app, "foco")
    x, y, width, height = desk.screen.geometry(main)
    time.sleep(0.5)
    desk.click(x + width // 4, y + height // 2)
    saved = desk.sandbox.home / "Downloads" / "um.csv"
    wait_until(saved.exists, 20, what="the first download")
    one = wait_until(lambda: notice_height(window_image(desk.display.name, main)), 10,
                     what="the download's notice")
    time.sleep(12)  # longer than notices used to stay
    assert notice_height(window_image(desk.display.name, main)) == one
    desk.key("F6")  # the keyboard to the notice: its close button shows a ring
    wait_until(lambda: default_button(window_image(desk.display.name, main),
                                      (width - 400, height - 150, width, height)) is None and any(
        is_accent(p) for p in window_image(desk.display.name, main).crop(
            (width - 400, height - 150, width, height)).getdata()), 5, what="the focus ring")
    desk.click(x + 3 * width // 4, y + height // 2)  # another download
    wait_until(lambda: (desk.sandbox.home / "Downloads" / "dois.csv").exists(), 20,
               what="the second download to start")
    time.sleep(0.5)
    assert abs(notice_height(window_image(desk.display.name, main)) - one) < 8
