"""Jupyter Notebook (Debian's python3-notebook) on 127.0.0.1, as a real web application for the
tests: one server per test module, with a token, in private folders, stopped at the end.

Use it from a test module by importing the fixture:

    from harness.jupyter import jupyter  # noqa: F401  (the fixture)

    def test_something(page, jupyter):
        page.go(jupyter.url("/tree"))      # the token logs the window in (a cookie)
        ...

`jupyter` is a `Jupyter`: `base` is "http://127.0.0.1:<port>", `token` the login token,
`url(path)` an address on the server with the token in its query, `folder` the notebook folder
(what the tree lists; notebooks created through the page land there), `log` the server's output.
The server also answers /api/papel with {"papel": "gc"}, so that the app accepts it as a ZEV
server where a test starts at the chooser or reopens the last server.
"""

import json
import os
import secrets
import subprocess
import time
import urllib.error
import urllib.request
from dataclasses import dataclass
from pathlib import Path

import pytest

from .app import free_port

PYTHON = "/usr/bin/python3"  # Debian's, which sees python3-notebook
START_TIMEOUT = 60  # seconds; a first start under ASan and a busy machine is slow

# A server extension of a few lines: GET /api/papel answers as a ZEV GC server does.
_PAPEL_EXTENSION = '''
from notebook.utils import url_path_join
from tornado import web


class Papel(web.RequestHandler):
    def get(self):
        self.set_header("Content-Type", "application/json")
        self.finish('{"papel": "gc"}')


def load_jupyter_server_extension(app):
    web_app = app.web_app
    route = url_path_join(web_app.settings["base_url"], "/api/papel")
    web_app.add_handlers(".*$", [(route, Papel)])
'''


@dataclass
class Jupyter:
    base: str
    token: str
    folder: Path
    log: Path

    def url(self, path="/tree"):
        """An address on the server that carries the token (path may hold a query)."""
        joiner = "&" if "?" in path else "?"
        return f"{self.base}{path}{joiner}token={self.token}"

    def api(self, path):
        """GET of a REST path (for example "/api/contents"), its JSON answer."""
        with urllib.request.urlopen(self.url(path), timeout=10) as reply:
            return json.load(reply)


def _answers(url):
    try:
        with urllib.request.urlopen(url, timeout=2) as reply:
            return reply.status == 200
    except (OSError, urllib.error.URLError):
        return False


def _start(root):
    home, folder = root / "home", root / "notebooks"
    config, extension = root / "config", root / "extension"
    for path in (home, folder, config, extension):
        path.mkdir(parents=True)
    (extension / "zev_papel.py").write_text(_PAPEL_EXTENSION)
    token = secrets.token_hex(16)
    port = free_port()
    env = {k: v for k, v in os.environ.items() if not k.startswith(("JUPYTER", "IPYTHON"))}
    env.update(HOME=str(home), JUPYTER_CONFIG_DIR=str(config), JUPYTER_DATA_DIR=str(root / "data"),
               JUPYTER_RUNTIME_DIR=str(root / "runtime"), IPYTHONDIR=str(root / "ipython"),
               XDG_RUNTIME_DIR=str(root / "runtime"), PYTHONPATH=str(extension),
               PATH="/usr/bin:/bin", BROWSER="true")
    args = [PYTHON, "-m", "notebook", "--no-browser", "--ip=127.0.0.1", f"--port={port}",
            "--port-retries=0", f"--notebook-dir={folder}", f"--NotebookApp.token={token}",
            "--NotebookApp.nbserver_extensions=zev_papel=True", "--allow-root"]
    log = root / "jupyter.log"
    with open(log, "wb") as out:
        process = subprocess.Popen(args, env=env, cwd=folder, stdout=out,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    server = Jupyter(f"http://127.0.0.1:{port}", token, folder, log)
    deadline = time.monotonic() + START_TIMEOUT
    while not _answers(server.url("/api/status")):
        if process.poll() is not None or time.monotonic() > deadline:
            _stop(process)
            raise RuntimeError(f"Jupyter did not start:\n{log.read_text(errors='replace')}")
        time.sleep(0.2)
    return process, server


def _stop(process):
    if process.poll() is None:
        process.terminate()  # Jupyter shuts its kernels down on SIGTERM
        try:
            process.wait(15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(5)


@pytest.fixture(scope="module")
def jupyter(tmp_path_factory):
    """A Jupyter Notebook server for the tests of one module (see the module's text)."""
    process, server = _start(tmp_path_factory.mktemp("jupyter"))
    try:
        yield server
    finally:
        _stop(process)
