"""The renderers chosen at start on a machine without a GPU (these test machines have no DRM
render node): the engine's processes get the software paths unless the user chose, and the
chooser looks the same either way."""

from pathlib import Path

import pytest

from harness.app import LOCAL_TITLE, SANITIZED, wait_exit, wait_window
from harness.chooser import screenshots_folder
from harness.servers import Reply
from harness.xserver import screenshot, wait_until

SOFTWARE = {"GDK_DEBUG": "gl-disable", "GSK_RENDERER": "cairo",
            "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
            "WEBKIT_WEB_RENDER_DEVICE_FILE": "/dev/null/no-gpu"}
HARDWARE_PATHS = {"GDK_DEBUG": "", "GSK_RENDERER": "ngl", "WEBKIT_DISABLE_DMABUF_RENDERER": "0"}
# Mesa's GL driver as a process maps it: its EGL vendor library, the DRI driver, LLVM.
GL_DRIVER = ("libEGL_mesa", "_dri.so", "libLLVM")


def environment_of(pid):
    raw = Path(f"/proc/{pid}/environ").read_bytes()
    return dict(item.split("=", 1) for item in raw.decode(errors="replace").split("\0") if "=" in item)


def descendants(pid):
    """Every living process below pid (the engine's processes sit below its sandbox)."""
    parents = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    found, pending = [], list(parents.get(pid, []))
    while pending:
        child = pending.pop()
        found.append(child)
        pending += parents.get(child, [])
    return found


def web_process(pid):
    def find():
        for child in descendants(pid):
            try:
                if Path(f"/proc/{child}/comm").read_text().startswith("WebKitWebProces"):
                    return child
            except OSError:
                continue
        return None
    return wait_until(find, 10, what="the web process")


def shown_chooser(launch, sandbox, screen, name, **variables):
    app = launch(sandbox.env(**variables), name)
    window = wait_window(screen, app, LOCAL_TITLE)
    path = screenshots_folder() / f"render-{name}.png"

    def painted():
        # The chooser is dark all over (a window whose page is not drawn yet is light), and its
        # logo, whose address the page sets once it knows the product, has orange in it.
        from PIL import Image

        screenshot(screen.display_name, window, path)
        with Image.open(path) as image:
            rgb = image.convert("RGB")
            if rgb.convert("L").getpixel((rgb.width // 2, rgb.height - 10)) >= 60:
                return False
            top = rgb.crop((rgb.width // 2 - 120, 40, rgb.width // 2 + 120, 180))
            return any(r > 200 and 120 < g < 220 and b < 100 for r, g, b in top.getdata())
    wait_until(painted, 30, interval=0.5, what="the chooser and its logo to be drawn")
    seen = {k: environment_of(web_process(app.pid)).get(k) for k in SOFTWARE}
    seen["gl driver in the app"] = sorted({Path(line.split()[-1]).name
                                           for line in Path(f"/proc/{app.pid}/maps").read_text()
                                           .splitlines() if any(n in line for n in GL_DRIVER)})
    screen.delete(window)
    assert wait_exit(app, 15) == 0
    return path, seen


def test_software_paths_without_a_gpu(launch, sandbox, screen):
    # The app's own process does not load the GL driver either: neither GDK nor the engine
    # looking for a render device at the first page load.
    _, seen = shown_chooser(launch, sandbox, screen, "policy")
    assert seen == {**SOFTWARE, "gl driver in the app": []}


# Mesa's GL driver leaks a little at exit from a library that it has unloaded by then, so that
# no suppression can name it; the sanitizer build leaves the GL half out.
@pytest.mark.skipif(SANITIZED, reason="the GL driver leaks from a library it unloads")
def test_the_same_picture_with_and_without_gl(launch, sandbox, screen):
    from PIL import Image, ImageChops

    policy, seen = shown_chooser(launch, sandbox, screen, "policy")
    assert seen == {**SOFTWARE, "gl driver in the app": []}
    chosen, seen = shown_chooser(launch, sandbox, screen, "user", **HARDWARE_PATHS)
    del seen["gl driver in the app"]
    assert seen == {**HARDWARE_PATHS, "WEBKIT_WEB_RENDER_DEVICE_FILE": None}

    difference = ImageChops.difference(Image.open(policy).convert("RGB"),
                                       Image.open(chosen).convert("RGB"))
    histogram = difference.convert("L").histogram()
    # GL and cairo scale the logo and smooth text edges a little differently, and the caret
    # blinks; anything else would change far more pixels.
    changed = sum(histogram[8:])
    assert changed <= 0.005 * sum(histogram), f"{changed} pixels differ"


WEBGL_PAGE = """<!doctype html><title>WebGL</title><canvas id="c" width="64" height="64"></canvas>
<script>
  const gl = document.getElementById("c").getContext("webgl");
  window.desenho = null;
  if (gl) {
    gl.clearColor(1, 0.5, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    const pixel = new Uint8Array(4);
    gl.readPixels(32, 32, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    window.desenho = Array.from(pixel);
  }
</script>"""


def test_webgl_draws_on_the_software_driver(page, servers):
    """Without a GPU (and no render device for the engine) WebGL still runs, on Mesa's
    software driver in the web process."""
    site = servers.http({"/webgl.html": Reply(body=WEBGL_PAGE)})
    page.go(site.url("/webgl.html"))
    drawn = page.script("return window.desenho")
    assert drawn is not None, "no WebGL context"
    red, green, blue, alpha = drawn
    assert red == 255 and abs(green - 128) <= 1 and blue == 0 and alpha == 255
