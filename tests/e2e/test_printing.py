"""Printing a page (Ctrl+P and the page's window.print()) at a desktop: the print dialog's
"print to file" writes the page's title as a PDF into the user's documents folder (the XDG
setting), never into the folder the app was started in, and never over a document there."""

import time

import pytest

from harness.app import LOCAL_TITLE
from harness.servers import Reply, json_reply
from harness.xserver import wait_until

TITLE = "Escalada 10/12"
FILE_NAME = "Escalada 10-12.pdf"
# Where the print dialog's list of printers shows its first row, from the dialog's corner.
PRINTER_ROW = (120, 90)
# And its "Imprimir" button, from the opposite corner.
PRINT_BUTTON = (57, 29)

# The page prints itself when "p" is typed.
PAGE = f"""<title>{TITLE}</title><body style="font-size:40px">Escalada do jornal
<script>addEventListener('keydown', (e) => {{ if (e.key === 'p') print(); }})</script>"""


@pytest.fixture
def documents(desk):
    folder = desk.sandbox.home / "Documentos"
    config = desk.sandbox.home / ".config"
    config.mkdir(parents=True, exist_ok=True)
    (config / "user-dirs.dirs").write_text('XDG_DOCUMENTS_DIR="$HOME/Documentos"\n')
    return folder


def pdfs(folder):
    return sorted(p.name for p in folder.rglob("*.pdf")) if folder.exists() else []


def open_server(desk, servers, page):
    server = servers.zev(json_reply({"papel": "gc"}), {"/": Reply(body=page)})
    app = desk.start()
    main = desk.window(app, LOCAL_TITLE)
    desk.focus(main)
    desk.type(f"127.0.0.1:{server.port}")
    desk.key("Return")
    return app


def print_to_file(desk, app, title, keys):
    """Prints the window of that title through the print dialog's file printer."""
    main = desk.window(app, title)
    desk.focus(main)
    desk.key(keys)
    dialog = desk.window(app, "Imprimir")  # GTK's own dialog, in Portuguese
    desk.focus(dialog)
    # No printer here but the file: its row is the first of the list.
    x, y, width, height = wait_until(lambda: desk.screen.geometry(dialog), 5,
                                     what="the dialog's place")
    desk.click(x + PRINTER_ROW[0], y + PRINTER_ROW[1])
    time.sleep(0.5)
    desk.click(x + width - PRINT_BUTTON[0], y + height - PRINT_BUTTON[1])


@pytest.mark.parametrize("keys", ["ctrl+p", "p"], ids=["ctrl-p", "window-print"])
def test_print_to_file_writes_the_title_into_the_documents_folder(desk, servers, documents,
                                                                   keys):
    app = open_server(desk, servers, PAGE)
    print_to_file(desk, app, TITLE, keys)
    wait_until(lambda: pdfs(documents), 20, what="the printed file")
    assert pdfs(documents) == [FILE_NAME]
    assert (documents / FILE_NAME).read_bytes().startswith(b"%PDF")
    assert pdfs(desk.sandbox.root / "cwd") == []


def test_print_to_file_takes_a_free_name_beside_an_existing_document(desk, servers, documents):
    # The operator's own contract, and a page titled with its name.
    documents.mkdir(parents=True)
    contract = b"%PDF-1.4 o contrato assinado"
    (documents / "contrato.pdf").write_bytes(contract)
    app = open_server(desk, servers, PAGE.replace(TITLE, "contrato.pdf"))
    print_to_file(desk, app, "contrato.pdf", "ctrl+p")
    printed = documents / "contrato (1).pdf"
    wait_until(lambda: printed.exists() and printed.stat().st_size > 0, 20,
               what=f"the printed file (now {pdfs(documents)})")
    assert pdfs(documents) == ["contrato (1).pdf", "contrato.pdf"]
    assert (documents / "contrato.pdf").read_bytes() == contract
    assert printed.read_bytes().startswith(b"%PDF")
