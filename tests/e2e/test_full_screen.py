"""Full screen under a window manager (openbox), in a normal run: F11 toggles it, the menu bar
hides meanwhile, Esc stays with the page, a page's own full screen still works, and a window
left in full screen comes back in full screen. A page that takes every key cannot keep the
operator in: F11, Esc (in the page's own full screen) and Ctrl+Shift+L act before it, and
entering full screen says how to leave it."""

import time

import pytest

from harness.app import LOCAL_TITLE, Sandbox, wait_exit
from harness.openbox_desktop import desktop
from harness.prompts import prompt_box_in
from harness.overlay import window_image
from harness.servers import Reply, json_reply
from harness.xserver import wait_until, xdotool

# The page's title tells its viewport height and the keys it saw.
SIZE_PAGE = """<title>h0</title><script>
let keys = '';
const show = () => { document.title = 'h' + innerHeight + keys; };
addEventListener('resize', show);
addEventListener('keydown', (e) => {
  if (e.key === 'Escape') { keys += ' esc'; show(); }
  if (e.key === 'f') document.documentElement.requestFullscreen();
});
setTimeout(show, 100);
</script>"""

# Lets the first F11 through (so that the operator's full screen starts), then takes every key
# for itself; a click asks for the page's own full screen.
KEY_TAKER = """<title>h0</title><body style='margin:0;background:#fff'><script>
let keys = '', armed = false;
const show = () => { document.title = 'h' + innerHeight + keys; };
addEventListener('resize', show);
for (const type of ['keydown', 'keypress', 'keyup'])
  addEventListener(type, (e) => {
    if (type === 'keydown' && e.key === 'Escape') { keys += ' esc'; show(); }
    if (armed) { e.preventDefault(); e.stopImmediatePropagation(); }
    if (type === 'keyup' && e.key === 'F11') armed = true;
  }, true);
addEventListener('click', () => document.documentElement.requestFullscreen());
setTimeout(show, 100);
</script>"""


@pytest.fixture
def box(tmp_path):
    b = Sandbox(tmp_path, None).create()
    yield b
    b.remove()


def open_server(desk, app, server):
    main = desk.window(LOCAL_TITLE)
    xdotool(desk.env, "windowfocus", "--sync", str(main))
    xdotool(desk.env, "type", "--delay", "40", server.base)
    xdotool(desk.env, "key", "Return")
    wait_until(lambda: desk.name_of(main).startswith("h") and desk.name_of(main) != "h0", 20,
               what="the server's page")
    return main


def title_is(desk, wid, title, timeout=10):
    wait_until(lambda: desk.name_of(wid) == title, timeout,
               what=f"the title '{title}' (now '{desk.name_of(wid)}')")


def key(desk, wid, name):
    xdotool(desk.env, "windowactivate", "--sync", str(wid))
    xdotool(desk.env, "key", name)


def test_f11_toggles_full_screen_without_the_menu_bar(launch, box, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=SIZE_PAGE)})
    with desktop("1920x1200") as desk:
        box.display = desk.name
        app = launch(box.env())
        main = open_server(desk, app, server)
        normal = desk.name_of(main)
        assert normal != "h1200"

        key(desk, main, "F11")
        title_is(desk, main, "h1200")  # the whole screen is the page's: no menu bar
        assert desk.frame(main)[2:] == (1920, 1200)
        key(desk, main, "Escape")
        title_is(desk, main, "h1200 esc")  # the page had the key and the window stays

        key(desk, main, "F11")
        title_is(desk, main, normal + " esc")

        # The page's own full screen, left by Esc as the engine does it.
        key(desk, main, "f")
        title_is(desk, main, "h1200 esc")
        key(desk, main, "Escape")
        title_is(desk, main, normal + " esc")

        # Left in full screen, the window comes back in full screen.
        key(desk, main, "F11")
        title_is(desk, main, "h1200 esc")
        app.signal(15)
        assert wait_exit(app, 15) == 0, app.stderr()
        app = launch(box.env())
        main = desk.window("h1200")
        assert desk.frame(main)[2:] == (1920, 1200)
        app.signal(15)
        assert wait_exit(app, 15) == 0, app.stderr()


def notice_shown(desk, wid):
    """Whether the dark box of the notice is at the top of the window's page."""
    return prompt_box_in(window_image(desk.name, wid)) is not None


def shows_notice_for_a_while(desk, wid):
    wait_until(lambda: notice_shown(desk, wid), 5, what="the notice on entering full screen")
    shown = time.monotonic()
    wait_until(lambda: not notice_shown(desk, wid), 10, what="the notice to go")
    assert time.monotonic() - shown > 0.5  # seconds, not a flash


def click_page(desk, wid):
    x, y, width, height = desk.frame(wid)
    xdotool(desk.env, "windowactivate", "--sync", str(wid))
    xdotool(desk.env, "mousemove", str(x + width // 2), str(y + height // 2))
    time.sleep(0.3)
    xdotool(desk.env, "click", "1")


def test_a_page_that_takes_every_key_cannot_keep_the_operator_in_full_screen(launch, box,
                                                                             servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=KEY_TAKER)})
    with desktop("1920x1200") as desk:
        box.display = desk.name
        app = launch(box.env())
        main = open_server(desk, app, server)
        normal = desk.name_of(main)

        key(desk, main, "F11")  # the last key the page leaves alone
        title_is(desk, main, "h1200")
        shows_notice_for_a_while(desk, main)
        key(desk, main, "Escape")
        title_is(desk, main, "h1200 esc")  # the operator's full screen stays with Esc
        key(desk, main, "F11")
        title_is(desk, main, normal + " esc")

        # The page's own full screen, asked for at a click: Esc ends it before the page sees it.
        click_page(desk, main)
        title_is(desk, main, "h1200 esc")
        shows_notice_for_a_while(desk, main)
        key(desk, main, "Escape")
        title_is(desk, main, normal + " esc")
        click_page(desk, main)
        title_is(desk, main, "h1200 esc")
        key(desk, main, "F11")
        title_is(desk, main, normal + " esc")

        # In full screen, the server list is one key away. (Outside it, F11 is the page's.)
        key(desk, main, "F11")
        time.sleep(1)
        assert desk.name_of(main) == normal + " esc"
        click_page(desk, main)
        title_is(desk, main, "h1200 esc")
        key(desk, main, "ctrl+shift+l")
        title_is(desk, main, LOCAL_TITLE)
        app.signal(15)
        assert wait_exit(app, 15) == 0, app.stderr()


def test_a_pages_own_full_screen_is_not_the_windows_next_time(launch, box, servers):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=KEY_TAKER)})
    with desktop("1920x1200") as desk:
        box.display = desk.name
        app = launch(box.env())
        main = open_server(desk, app, server)
        normal = desk.name_of(main)
        click_page(desk, main)
        title_is(desk, main, "h1200")
        xdotool(desk.env, "key", "alt+F4")  # the window manager's, whatever the page takes
        assert wait_exit(app, 15) == 0, app.stderr()

        app = launch(box.env())  # back to the same server by itself
        main = desk.window("h[1-9][0-9]*")
        time.sleep(1)  # a window that comes back in full screen has taken the screen by now
        assert desk.name_of(main) != "h1200"
        assert desk.frame(main)[2:] != (1920, 1200)
        app.signal(15)
        assert wait_exit(app, 15) == 0, app.stderr()
