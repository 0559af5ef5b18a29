"""The embedded files under the local origin: every page address finds the chooser page,
and the role logos are real images (there is none for mam)."""

import pytest

from harness.app import LOCAL_ORIGIN, LOCAL_PAGE, LOCAL_TITLE
from harness.xserver import wait_until

CHOOSER_ADDRESSES = ["", "/", "/index.html", "/index.html?escolher=1", "/index",
                     "/marcas/logo-mam.png", "/nao/existe.html", "/index.html/"]


@pytest.mark.parametrize("path", CHOOSER_ADDRESSES)
def test_every_page_address_serves_the_chooser_page(shared_page, path):
    shared_page.go(LOCAL_ORIGIN + path)
    # The chooser takes its product title once the host has answered.
    wait_until(lambda: shared_page.driver.title == LOCAL_TITLE, 10, what="the chooser's title")
    assert shared_page.script("return document.contentType") == "text/html"


_IMAGE_SIZE = """
const [src, done] = arguments;
const img = new Image();
img.onload = () => done([img.naturalWidth, img.naturalHeight]);
img.onerror = () => done("broken");
img.src = src;
"""

LOGOS = {"gc": [580, 300], "ingest": [596, 300], "playout": [620, 300], "mam": "broken"}


@pytest.mark.parametrize("role, size", LOGOS.items(), ids=LOGOS.keys())
def test_role_logos(shared_page, role, size):
    if shared_page.location() != LOCAL_PAGE:
        shared_page.go(LOCAL_PAGE)
    src = f"marcas/logo-{role}.png"
    assert shared_page.driver.execute_async_script(_IMAGE_SIZE, src) == size
