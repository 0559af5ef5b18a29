"""Fixtures of the packaging tests: the source and build folders, the project's version, and
the app installed into temporary trees, by `cmake --install` and from the Debian package."""

import configparser
import os
import subprocess
from pathlib import Path

import pytest

from harness.xserver import start_xvfb

APP_ID = "com.orvanto.gc"


def _folder(variable):
    path = os.environ.get(variable)
    if not path or not Path(path).is_dir():
        pytest.fail(f"{variable} must name a folder", pytrace=False)
    return Path(path)


@pytest.fixture(scope="session")
def source_dir():
    return _folder("ZEV_SOURCE_DIR")


@pytest.fixture(scope="session")
def build_dir():
    return _folder("ZEV_BUILD_DIR")


@pytest.fixture(scope="session")
def version():
    return os.environ["ZEV_VERSION"]


def run(*args, **kwargs):
    """Runs a tool to its end; its output, or a failure that shows what it printed."""
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=120,
                          **kwargs)
    assert done.returncode == 0, f"{args[0]} failed ({done.returncode}): {done.stderr}"
    return done.stdout


def desktop_entry(path):
    """The [Desktop Entry] group of a desktop file, keys as written."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def ico_images(path):
    """(width, height, bit depth) of each image of an icon file, as icotool lists them."""
    images = []
    for line in run("icotool", "--list", path).splitlines():
        fields = dict(f.lstrip("-").split("=", 1) for f in line.split() if "=" in f)
        images.append((int(fields["width"]), int(fields["height"]), int(fields["bit-depth"])))
    return images


@pytest.fixture(scope="session")
def xdisplay():
    proc, name = start_xvfb()
    yield name
    proc.terminate()
    proc.wait(10)


@pytest.fixture(scope="session")
def deb(build_dir, tmp_path_factory):
    """The Debian package built by CPack from the build folder, into a folder of its own."""
    out = tmp_path_factory.mktemp("deb")
    run("cpack", "-G", "DEB", "-B", out, cwd=build_dir)
    found = sorted(out.glob("*.deb"))
    assert len(found) == 1, found
    return found[0]


@pytest.fixture(scope="session")
def install_prefix(build_dir, tmp_path_factory):
    """A prefix filled by `cmake --install`."""
    prefix = tmp_path_factory.mktemp("prefix")
    run("cmake", "--install", build_dir, "--prefix", prefix)
    return prefix


@pytest.fixture(scope="session")
def unpacked_deb(deb, tmp_path_factory):
    """The package's files unpacked into a folder; its prefix is usr/ inside."""
    root = tmp_path_factory.mktemp("unpacked")
    run("dpkg-deb", "--extract", deb, root)
    return root / "usr"
