"""The desktop entry and the AppStream metainfo: valid for the Debian tools (offline), and
telling the same story as the app, the package and each other."""

import xml.etree.ElementTree as ET

import pytest
from PIL import Image

from conftest import APP_ID, desktop_entry, run


@pytest.fixture(scope="module")
def desktop_file(source_dir):
    return source_dir / "packaging" / "linux" / f"{APP_ID}.desktop"


@pytest.fixture(scope="module")
def metainfo_file(build_dir):
    return build_dir / "packaging" / f"{APP_ID}.metainfo.xml"


def test_desktop_file_is_valid(desktop_file):
    assert run("desktop-file-validate", desktop_file) == ""


def test_metainfo_is_valid(metainfo_file):
    run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo_file)


def test_the_installed_tree_is_valid(unpacked_deb):
    # The metainfo's launchable and icon checked against the desktop entry and the icons.
    run("appstreamcli", "validate-tree", "--no-net", "--pedantic", unpacked_deb.parent)


def test_desktop_entry(desktop_file):
    entry = desktop_entry(desktop_file)
    assert {k: entry[k] for k in ("Type", "Name", "Exec", "Icon", "Terminal")} == {
        "Type": "Application", "Name": "ZEV GC", "Exec": "zev-gc", "Icon": APP_ID,
        "Terminal": "false"}
    assert "servidores ZEV GC" in entry["Comment"]


def test_metainfo(metainfo_file, source_dir, version):
    root = ET.parse(metainfo_file).getroot()
    assert root.get("type") == "desktop-application"
    assert root.findtext("id") == APP_ID and root.findtext("name") == "ZEV GC"
    assert root.findtext("launchable") == f"{APP_ID}.desktop"
    assert [r.get("version") for r in root.iter("release")] == [version]
    assert root.find("content_rating").get("type") == "oars-1.1"
    assert root.findtext("metadata_license") and root.findtext("project_license")
    assert {b.text for b in root.iter("binary")} == {"zev-gc", "zev-sonda"}
    assert "servidores ZEV" in root.findtext("summary")
    assert root.find("screenshots/screenshot/image").text.endswith("/escolha.png")
    with Image.open(source_dir / "packaging" / "linux" / "screenshots" / "escolha.png") as shot:
        assert shot.format == "PNG" and shot.size == (1600, 950)
