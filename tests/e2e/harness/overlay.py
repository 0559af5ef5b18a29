"""What a window draws over its page: its pixels, read from the X server."""

from Xlib import X, display


def window_image(display_name, wid):
    """What window wid shows now, as a PIL image."""
    from PIL import Image

    d = display.Display(display_name)
    try:
        g = d.create_resource_object("window", wid).get_geometry()
        raw = d.create_resource_object("window", wid).get_image(0, 0, g.width, g.height,
                                                                X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (g.width, g.height), raw.data, "raw", "BGRX")
    finally:
        d.close()


def dark_share(image, box):
    """The share of the pixels inside box (left, top, right, bottom) darker than mid grey."""
    pixels = list(image.crop(box).convert("L").getdata())
    return sum(1 for p in pixels if p < 128) / max(1, len(pixels))


def corner(image, width, height, right=True, bottom=True):
    """The box of width x height at one corner of image."""
    w, h = image.size
    left = w - width if right else 0
    top = h - height if bottom else 0
    return (left, top, left + width, top + height)
