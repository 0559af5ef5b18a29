"""The renderers chosen at start on a machine without a GPU (these test machines have no DRM
render node): the engine's processes get the software paths unless the user chose, and the
chooser looks the same either way."""

from pathlib import Path

import pytest

from harness.app import LOCAL_TITLE, SANITIZED, wait_exit, wait_window
from harness.chooser import screenshots_folder
from harness.xserver import screenshot, wait_until

SOFTWARE = {"GDK_DEBUG": "gl-disable", "GSK_RENDERER": "cairo",
            "WEBKIT_DISABLE_DMABUF_RENDERER": "1"}
HARDWARE_PATHS = {"GDK_DEBUG": "", "GSK_RENDERER": "ngl", "WEBKIT_DISABLE_DMABUF_RENDERER": "0"}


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
    screen.delete(window)
    assert wait_exit(app, 15) == 0
    return path, seen


def test_software_paths_without_a_gpu(launch, sandbox, screen):
    _, seen = shown_chooser(launch, sandbox, screen, "policy")
    assert seen == SOFTWARE


# Mesa's GL driver leaks a little at exit from a library that it has unloaded by then, so that
# no suppression can name it; the sanitizer build leaves the GL half out.
@pytest.mark.skipif(SANITIZED, reason="the GL driver leaks from a library it unloads")
def test_the_same_picture_with_and_without_gl(launch, sandbox, screen):
    from PIL import Image, ImageChops

    policy, seen = shown_chooser(launch, sandbox, screen, "policy")
    assert seen == SOFTWARE
    chosen, seen = shown_chooser(launch, sandbox, screen, "user", **HARDWARE_PATHS)
    assert seen == HARDWARE_PATHS

    difference = ImageChops.difference(Image.open(policy).convert("RGB"),
                                       Image.open(chosen).convert("RGB"))
    histogram = difference.convert("L").histogram()
    # GL and cairo scale the logo and smooth text edges a little differently, and the caret
    # blinks; anything else would change far more pixels.
    changed = sum(histogram[8:])
    assert changed <= 0.005 * sum(histogram), f"{changed} pixels differ"
