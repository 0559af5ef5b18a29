"""Real web applications in the app: Jupyter Notebook (Debian's python3-notebook) opens each new
notebook in a window of its own that it fills in after an asynchronous call, downloads through
such a window, and closes its own window with `window.open('', '_self'); window.close()`. Empty
windows that a server's page opens belong to that server."""

import json
import time

from harness.jupyter import jupyter  # noqa: F401  (the fixture)
from harness.overlay import corner, dark_share, window_image
from harness.pointer import run_at_click
from harness.servers import Reply
from harness.xserver import wait_until

TREE_TITLE = "Home Page - Select or create a notebook"

# In the page's handler of a real click, as the operator's click on the menu item is.
CLICK = "document.querySelector(arguments[0]).click(); return true"


def x_window(screen, title):
    return wait_until(lambda: screen.windows_named(title), 20, what=f"a window named {title!r}")[0]


def location_in(page, handle):
    return page.in_window(handle, page.location)


def open_tree(page, jupyter):
    page.go(jupyter.url("/tree"))
    wait_until(lambda: page.script("return !!document.querySelector('#kernel-python3 a')"), 20,
               what="the kernels in the New menu")


def notebook_in(page, handle):
    """The notebook that the window shows ("Untitled1.ipynb"), or None."""
    path = location_in(page, handle).split("?")[0]
    return path.split("/notebooks/")[1] if "/notebooks/" in path else None


def new_notebook(page, screen, sandbox):
    """Clicks New › Python 3 in the tree window; returns the handle of the new notebook window
    once it shows its notebook."""
    before = set(page.handles())
    tree = x_window(screen, TREE_TITLE)
    run_at_click(page, screen, sandbox.env(), tree, CLICK, "#kernel-python3 a")
    handles = page.wait_handles(len(before) + 1, timeout=20)
    (handle,) = set(handles) - before
    wait_until(lambda: notebook_in(page, handle), 20, what="the new window to show a notebook")
    wait_until(lambda: page.in_window(handle, lambda: page.script(
        "return !!(window.Jupyter && Jupyter.notebook && Jupyter.notebook._fully_loaded)")), 30,
        what="the notebook to load")
    return handle


def test_two_new_notebooks_each_get_a_window_of_their_own(page, screen, sandbox, jupyter):
    open_tree(page, jupyter)
    first = new_notebook(page, screen, sandbox)
    page.in_window(first, lambda: page.script(
        "Jupyter.notebook.get_cell(0).set_text('print(1)'); Jupyter.notebook.set_dirty(true)"))
    name = notebook_in(page, first)
    second = new_notebook(page, screen, sandbox)
    time.sleep(1)
    # Neither was sent away: the first keeps its notebook and its unsaved edit.
    assert notebook_in(page, first) == name
    assert page.in_window(first, lambda: page.script(
        "return Jupyter.notebook.get_cell(0).get_text()")) == "print(1)"
    assert notebook_in(page, second) not in (None, name)
    assert len(page.handles()) == 3


def test_download_as_saves_a_file_and_the_notebook_keeps_its_window(page, screen, sandbox,
                                                                    jupyter):
    open_tree(page, jupyter)
    notebook = new_notebook(page, screen, sandbox)
    shown = location_in(page, notebook)
    name = notebook_in(page, notebook).removesuffix(".ipynb")
    page.switch(notebook)
    window = x_window(screen, f"{name} - Jupyter Notebook")
    assert not notice_shown(screen, window)
    run_at_click(page, screen, sandbox.env(), window, CLICK, "#download_notebook a")
    folder = sandbox.home / "Downloads"
    saved = folder / f"{name}.ipynb"
    # The name is reserved by an empty file first; the notebook arrives whole.
    wait_until(lambda: saved.is_file() and saved.stat().st_size > 0 and not [
        f for f in folder.iterdir() if f.suffix == ".wkdownload"], 20,
        what=f"the downloaded {saved.name}")
    assert json.loads(saved.read_text())["nbformat"] == 4
    time.sleep(1)
    assert page.location().split("#")[0] == shown.split("#")[0]  # the menu's links are "#"
    assert page.script("return !!Jupyter.notebook._fully_loaded")
    page.switch(page.main)
    # No empty window is left behind by the download.
    wait_until(lambda: len(page.handles()) == 2, 10, what="only the tree and the notebook")
    # The empty window that took the download has gone: the notebook's window says where the
    # file is.
    assert wait_until(lambda: notice_shown(screen, window), 10, what="the download notice")


def test_download_as_twice_in_a_row_saves_both_without_a_question(page, screen, sandbox,
                                                                   jupyter):
    # Each "Download as" saves the changed notebook first, then sends its empty window to the
    # file: the download comes without a click of its own, within a minute of the other. A
    # question would hold the second file, and keep its empty window open.
    open_tree(page, jupyter)
    notebook = new_notebook(page, screen, sandbox)
    name = notebook_in(page, notebook).removesuffix(".ipynb")
    page.switch(notebook)
    window = x_window(screen, f"{name} - Jupyter Notebook")
    folder = sandbox.home / "Downloads"

    def saved_files():
        try:
            files = [f for f in folder.iterdir() if f.stat().st_size > 0]
        except FileNotFoundError:  # no folder yet, or the engine's temporary file just gone
            return []
        return [] if any(f.suffix == ".wkdownload" for f in files) else sorted(files)

    # The script's extension is the kernel's once the notebook has recorded it (".txt" before).
    for n, item in enumerate(["#download_html a", "#download_script a"]):
        page.script("Jupyter.notebook.insert_cell_at_index('code', 0).set_text(arguments[0])",
                    f"marca_{n} = {n}")
        assert page.script("return Jupyter.notebook.dirty")
        before = saved_files()
        run_at_click(page, screen, sandbox.env(), window, CLICK, item)
        files = wait_until(lambda: len(saved_files()) == n + 1 and saved_files(), 30,
                           what=f"download {n + 1} (now {saved_files()})")
        (new,) = set(files) - set(before)
        assert new.stem == name
        assert f"marca_{n}" in new.read_text()  # the notebook as it was at the click
        page.switch(page.main)
        wait_until(lambda: len(page.handles()) == 2, 10, what="the empty window to go")
        page.switch(notebook)


def notice_shown(screen, wid):
    # The notice is dark, in the window's bottom right corner, over the notebook's light page.
    image = window_image(screen.display_name, wid)
    return dark_share(image, corner(image, 200, 60)) > 0.3


EMPTY_NOTEBOOK = '{"cells": [], "metadata": {}, "nbformat": 4, "nbformat_minor": 5}'


def test_close_and_halt_closes_the_notebook_window(page, screen, sandbox, jupyter):
    # Opened from its link in the tree, as the operator opens a saved notebook.
    (jupyter.folder / "Escala.ipynb").write_text(EMPTY_NOTEBOOK)
    open_tree(page, jupyter)
    link = "a.item_link[href$='/Escala.ipynb']"
    wait_until(lambda: page.script("return !!document.querySelector(arguments[0])", link), 20,
               what="the notebook in the tree")
    run_at_click(page, screen, sandbox.env(), x_window(screen, TREE_TITLE), CLICK, link)
    (notebook,) = page.wait_handles(2, timeout=20)[1:]
    window = x_window(screen, "Escala - Jupyter Notebook")
    page.switch(notebook)
    wait_until(lambda: page.script(
        "return !!(window.Jupyter && Jupyter.notebook && Jupyter.notebook._fully_loaded)"), 30,
        what="the notebook to load")
    run_at_click(page, screen, sandbox.env(), window, CLICK, "#close_and_halt a")
    page.switch(page.main)
    wait_until(lambda: page.handles() == [page.main], 20, what="the notebook window to close")
    time.sleep(1)
    assert page.handles() == [page.main]
    assert not screen.windows_named("ZEV")  # no empty window left behind
    sessions = jupyter.api("/api/sessions")
    assert not [s for s in sessions if s["path"] == "Escala.ipynb"], sessions


# An empty window that the page fills in, and what the empty window's script does in turn:
# ten windows, or ten downloads one after another.
OPENS_EMPTY = """const w = window.open();
for (let i = 0; i < 10; i++) w.open('/janela' + i);
return w !== null;"""
DOWNLOADS_FROM_EMPTY = """const w = window.open();
w.document.body.textContent = 'rundown';
for (let i = 0; i < 10; i++) setTimeout(() => {
  const a = w.document.createElement('a');
  a.href = location.origin + '/f.csv?i=' + i; a.download = 'f' + i + '.csv';
  w.document.body.append(a); a.click(); a.remove();
}, 50 * i);
return w !== null;"""


def test_an_empty_window_opens_and_downloads_at_its_servers_pace(page, servers, sandbox):
    routes = {"/": Reply(body="<title>pagina</title>"),
              "/f.csv": Reply(content_type="text/csv", body="hora;item\n"),
              **{f"/janela{i}": Reply(body="<title>janela</title>") for i in range(10)}}
    # Two servers, as each has a pace of its own: the pages of one machine share theirs, so the
    # second is reached by another name of it.
    site, other = servers.http(routes), servers.http(routes)
    page.go(site.url("/"))
    assert page.script(OPENS_EMPTY)
    time.sleep(1.5)
    # The empty window and two more, as three windows of the page itself would; then it asks.
    assert len(page.handles()) == 1 + 3

    page.go(other.url("/").replace("127.0.0.1", "localhost"))
    assert page.script(DOWNLOADS_FROM_EMPTY)
    folder = sandbox.home / "Downloads"
    wait_until(lambda: folder.is_dir() and list(folder.iterdir()), 10, what="the first file")
    time.sleep(2)
    # One at once, as from the page itself; the rest wait for the operator's answer.
    assert sorted(f.name for f in folder.iterdir()) == ["f0.csv"]
