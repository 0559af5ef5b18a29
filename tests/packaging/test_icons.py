"""The committed icons: the sizes and depths that each platform asks for, the chooser page's
gc amber, and that they are what scripts/make-icons draws from the source drawing today."""

import re

import pytest
from PIL import Image

from conftest import APP_ID, ico_images, run

APP_PNGS = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}
ICO_SIZES = [16, 24, 32, 48, 64, 256]
ICNS_SIZES = [16, 32, 128, 256, 512]
HICOLOR_SIZES = [16, 24, 32, 48, 64, 128, 256]


def drawn_files(root):
    """The files that scripts/make-icons writes, relative to the root it writes under."""
    names = [f"app/icons-gc/{n}" for n in [*APP_PNGS, "icon.ico", "icon.icns"]]
    names += [f"packaging/linux/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in HICOLOR_SIZES]
    return {name: root / name for name in names}


@pytest.mark.parametrize("name,size", APP_PNGS.items(), ids=APP_PNGS.keys())
def test_app_pngs(source_dir, name, size):
    with Image.open(source_dir / "app" / "icons-gc" / name) as image:
        assert (image.format, image.mode, image.size) == ("PNG", "RGBA", (size, size))


@pytest.mark.parametrize("size", HICOLOR_SIZES)
def test_hicolor_icons(source_dir, size):
    path = source_dir / f"packaging/linux/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
    with Image.open(path) as image:
        assert (image.format, image.mode, image.size) == ("PNG", "RGBA", (size, size))


def test_ico_holds_32_bit_images_of_every_size(source_dir):
    images = ico_images(source_dir / "app" / "icons-gc" / "icon.ico")
    assert images == [(n, n, 32) for n in ICO_SIZES]


def test_icns_holds_32_bit_images(source_dir):
    listed = run("icns2png", "--list", source_dir / "app" / "icons-gc" / "icon.icns")
    sizes = [int(w) for w, h in re.findall(r"(\d+)x(\d+) 32-bit icon", listed) if w == h]
    assert sizes == ICNS_SIZES


def test_the_icon_is_in_the_amber_of_the_gc_page(source_dir):
    page = (source_dir / "inicio" / "index.html").read_text(encoding="utf-8")
    amber = re.search(r"body\.gc\s*\{\s*--cor:\s*(#[0-9a-f]{6})", page).group(1)
    rgb = tuple(int(amber[i:i + 2], 16) for i in (1, 3, 5))
    with Image.open(source_dir / "app" / "icons-gc" / "128x128@2x.png") as image:
        pixels = list(image.convert("RGB").getdata())
    assert pixels.count(rgb) > len(pixels) // 10, f"the icon has little of {amber}"


def test_committed_icons_are_what_the_script_draws(source_dir, tmp_path):
    run(source_dir / "scripts" / "make-icons", tmp_path)
    redrawn, committed = drawn_files(tmp_path), drawn_files(source_dir)
    stale = [name for name in committed
             if redrawn[name].read_bytes() != committed[name].read_bytes()]
    assert stale == [], "run scripts/make-icons and commit its output"
