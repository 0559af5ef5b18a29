"""Full screen under a window manager (openbox), in a normal run: F11 toggles it, the menu bar
hides meanwhile, Esc stays with the page, a page's own full screen still works, and a window
left in full screen comes back in full screen."""

import pytest

from harness.app import LOCAL_TITLE, Sandbox, wait_exit
from harness.openbox_desktop import desktop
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
