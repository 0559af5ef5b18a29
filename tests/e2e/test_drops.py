"""Files dropped from another program onto a page: the page's own drop handling gets them, and
the window never navigates to the file (a plain WebKitGTK browser does, with the same drag).

The drag is real: a GTK window of another process offers the file, and xdotool drags it."""

import time
from pathlib import Path

import pytest

from harness.app import Process
from harness.servers import Reply
from harness.xserver import drag, wait_until

DRAG_SOURCE = Path(__file__).parent / "harness" / "drag_source.py"

PAGE = """<!doctype html><title>Alvo</title>
<style>html, body { margin: 0; height: 100%; }</style><script>
window.eventos = [];
const anotar = (e) => { eventos.push(e.type); if (HANDLES) e.preventDefault(); };
for (const t of ["dragenter", "dragover", "drop"]) addEventListener(t, anotar);
addEventListener("drop", (e) => { window.tipos = [...e.dataTransfer.types]; });
</script>"""


@pytest.fixture
def source(sandbox, tmp_path, screen):
    dropped = tmp_path / "solto.txt"
    dropped.write_text("arrastado")
    process = Process(["/usr/bin/python3", str(DRAG_SOURCE), str(dropped), "Fonte"], sandbox.env(),
                      tmp_path, "drag-source")
    window = wait_until(lambda: screen.windows_named("Fonte"), 10, what="the drag source")[0]
    screen.move(window, 1700, 100)
    yield window
    process.stop()


@pytest.mark.parametrize("handles", [True, False], ids=["page-handles-drops", "page-ignores"])
def test_dropped_file_never_navigates_the_window(page, servers, screen, sandbox, source,
                                                 handles):
    body = PAGE.replace("HANDLES", "true" if handles else "false")
    server = servers.http({"/alvo.html": Reply(body=body)})
    page.go(server.url("/alvo.html"))
    (target,) = wait_until(lambda: screen.windows_named("Alvo"), 10, what="the window title")
    sx, sy, sw, sh = screen.geometry(source)
    tx, ty, tw, th = screen.geometry(target)
    drag(sandbox.env(), (sx + sw // 2, sy + sh // 2), (tx + tw // 2, ty + th // 2),
         over=lambda: "dragover" in page.script("return window.eventos"))
    if handles:
        wait_until(lambda: "drop" in page.script("return window.eventos"), 10,
                   what="the page's drop")
        assert "text/uri-list" in page.script("return window.tipos")
    time.sleep(1)  # a navigation to the file would have started by now
    assert page.location() == server.url("/alvo.html")
