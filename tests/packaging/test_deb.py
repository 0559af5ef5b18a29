"""The Debian package's control data and file list, read back with dpkg-deb."""

import subprocess

from conftest import run
from test_installed_app import EXECUTABLES, INSTALLED

# Libraries the app, the probe module and zev-sonda link against: dpkg-shlibdeps must have
# found each one's package.
LINKED_PACKAGES = {"libc6", "libstdc++6", "libglib2.0-0", "libgtk-4-1", "libwebkitgtk-6.0-4",
                   "libcurl4", "libbrotli1"}


def control(deb):
    fields = {}
    for line in run("dpkg-deb", "--field", deb).splitlines():
        if line.startswith(" "):
            fields[key] += "\n" + line
        else:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def test_control_data(deb, version):
    fields = control(deb)
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()
    assert deb.name == f"zev-gc_{version}_{arch}.deb"
    assert {k: fields[k] for k in ("Package", "Version", "Architecture", "Section")} == {
        "Package": "zev-gc", "Version": version, "Architecture": arch, "Section": "video"}
    assert fields["Maintainer"]
    assert fields["Description"].splitlines()[1].strip() == (
        "Aplicativo ZEV: a tela dos servidores ZEV (Playout, Ingest, GC, MAM) fora do navegador")
    depends = {d.split("(")[0].strip() for d in fields["Depends"].split(",")}
    assert LINKED_PACKAGES <= depends, fields["Depends"]
    assert fields["Recommends"] == "gstreamer1.0-libav, hunspell-pt-br"


def test_file_list(deb):
    entries = [line.split(None, 5) for line in run("dpkg-deb", "--contents", deb).splitlines()]
    files = {e[5].removeprefix("./usr/"): e for e in entries if not e[0].startswith("d")}
    assert sorted(files) == INSTALLED
    for name, (mode, owner, *_rest) in files.items():
        assert owner == "root/root", name
        assert mode == ("-rwxr-xr-x" if name in EXECUTABLES else "-rw-r--r--"), name
    assert all(e[5].startswith("./usr/") for e in entries), "files outside /usr"
