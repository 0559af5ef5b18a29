"""The Windows resources of zev-gc.exe, compiled with the mingw-w64 resource compiler, linked
into a Windows executable and read back from it with wrestool: the version information field
by field, the icon group and the manifest."""

import struct
import subprocess
import xml.etree.ElementTree as ET

import pytest

from conftest import ico_images, run

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
VOS__WINDOWS32, VFT_APP = 0x4, 0x1
ICON_SIZES = [16, 24, 32, 48, 64, 256]


@pytest.fixture(scope="module")
def exe(source_dir, build_dir, tmp_path_factory):
    """A Windows program that carries nothing but the app's resources."""
    out = tmp_path_factory.mktemp("windows")
    obj = out / "zev-gc.res.o"
    run("x86_64-w64-mingw32-windres", "-I", source_dir / "app" / "windows",
        "-I", source_dir / "app" / "icons-gc", "-i", build_dir / "app" / "windows" / "zev-gc.rc",
        "-O", "coff", "-o", obj)
    main = out / "main.c"
    main.write_text("int main(void) { return 0; }\n")
    program = out / "zev-gc.exe"
    run("x86_64-w64-mingw32-gcc", "-o", program, main, obj)
    return program


def resource(exe, rtype, name=None):
    """The raw bytes of one resource of the executable."""
    args = ["wrestool", "--extract", "--raw", f"--type={rtype}"]
    if name is not None:
        args.append(f"--name={name}")
    done = subprocess.run([*args, str(exe)], capture_output=True, timeout=30, check=True)
    assert done.stdout, f"no resource of type {rtype}"
    return done.stdout


def test_resources_of_the_executable(exe):
    listed = set()
    for line in run("wrestool", "--list", exe).splitlines():
        fields = dict(f.lstrip("-").split("=", 1) for f in line.split() if f.startswith("--"))
        listed.add((int(fields["type"]), int(fields["name"]), int(fields["language"])))
    icons = {(RT_ICON, n, 0) for n in range(1, len(ICON_SIZES) + 1)}
    assert listed == icons | {(RT_GROUP_ICON, 32512, 0), (RT_VERSION, 1, 0), (RT_MANIFEST, 1, 0)}


def align(offset):
    return (offset + 3) & ~3


def version_node(data, start):
    """One node of VS_VERSIONINFO: (key, value, children), and where the next node begins."""
    length, value_length, text = struct.unpack_from("<HHH", data, start)
    end_of_key = start + 6
    while data[end_of_key:end_of_key + 2] != b"\0\0":
        end_of_key += 2
    key = data[start + 6:end_of_key].decode("utf-16-le")
    offset = align(end_of_key + 2)
    size = value_length * 2 if text else value_length
    value = data[offset:offset + size]
    if text:
        value = value.decode("utf-16-le").rstrip("\0")
    offset = align(offset + size)
    children = []
    while offset < start + length:
        child, offset = version_node(data, offset)
        children.append(child)
    return (key, value, children), align(start + length)


def test_version_information(exe, version):
    (key, fixed, blocks), _ = version_node(resource(exe, RT_VERSION), 0)
    assert key == "VS_VERSION_INFO"
    (signature, _struct_version, file_ms, file_ls, product_ms, product_ls, _mask, flags, os,
     file_type, subtype, date_ms, date_ls) = struct.unpack("<13I", fixed)
    numbers = [int(n) for n in version.split(".")] + [0]
    as_parts = [numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]]
    assert signature == 0xFEEF04BD
    assert [file_ms, file_ls] == as_parts and [product_ms, product_ls] == as_parts
    assert (flags, os, file_type, subtype, date_ms, date_ls) == (0, VOS__WINDOWS32, VFT_APP,
                                                                 0, 0, 0)

    by_key = {k: children for k, _v, children in blocks}
    assert sorted(by_key) == ["StringFileInfo", "VarFileInfo"]
    [(table, _, strings)] = by_key["StringFileInfo"]
    assert table == "000004b0"  # language neutral, code page 1200
    assert {k: v for k, v, _c in strings} == {
        "CompanyName": "orvanto",
        "FileDescription": "ZEV GC",
        "FileVersion": version,
        "InternalName": "zev-gc",
        "LegalCopyright": "© 2026 orvanto",
        "OriginalFilename": "zev-gc.exe",
        "ProductName": "ZEV GC",
        "ProductVersion": version,
    }
    [(name, translation, _)] = by_key["VarFileInfo"]
    assert name == "Translation"
    assert struct.unpack("<HH", translation) == (0x0000, 1200)


def test_icon_group_32512(exe, tmp_path):
    group = resource(exe, RT_GROUP_ICON, 32512)
    _reserved, kind, count = struct.unpack_from("<HHH", group)
    assert (kind, count) == (1, len(ICON_SIZES))
    entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
    assert [w or 256 for w, *_ in entries] == ICON_SIZES
    assert all(h == w and bits == 32 for w, h, _c, _r, _p, bits, _s, _id in entries)

    # The same images, as an icon file taken out of the executable.
    ico = tmp_path / "taken.ico"
    run("wrestool", "--extract", f"--type={RT_GROUP_ICON}", "--name=32512", "--output", ico,
        exe)
    assert ico_images(ico) == [(n, n, 32) for n in ICON_SIZES]


def test_manifest_asks_for_common_controls_6(exe):
    root = ET.fromstring(resource(exe, RT_MANIFEST, 1))
    ns = {"asm": "urn:schemas-microsoft-com:asm.v1"}
    assert root.tag == "{urn:schemas-microsoft-com:asm.v1}assembly"
    found = root.findall("asm:dependency/asm:dependentAssembly/asm:assemblyIdentity", ns)
    assert [a.attrib for a in found] == [{
        "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
        "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}]
