"""The permission prompts that a window shows over its page: found by their dark box in the
top band of the window, answered with real clicks on their buttons."""

import time

from .overlay import window_image
from .xserver import click, wait_until

BUTTON_WIDTH, SPACING = 110, 6
# How long after it appears a prompt takes no click, and a little more.
DEAF = 0.6


def prompt_box(screen, wid):
    """The dark box of a prompt in the top band of the window, or None."""
    return prompt_box_in(window_image(screen.display_name, wid))


def prompt_box_in(image):
    """The dark box of a prompt in the top band of a window's picture, or None.

    A prompt is centred; it is read in the left half of the band only, and its right edge
    mirrors its left one, as notices stacked on the right may reach the band too."""
    image = image.convert("L")
    w, _ = image.size
    # Below the menu bar, which is dark too.
    dark = [(x, y) for y in range(28, 160, 2) for x in range(w // 4, w // 2, 2)
            if image.getpixel((x, y)) < 128]
    if len(dark) < 100:
        return None
    xs, ys = [p[0] for p in dark], [p[1] for p in dark]
    return min(xs), min(ys), w - min(xs), max(ys)


def answer(screen, env, wid, allow):
    """Clicks "Permitir" (the button before the last) or "Bloquear" (the last) and waits for
    the prompt to go."""
    left, top, right, bottom = wait_until(lambda: prompt_box(screen, wid), 10, what="a prompt")
    time.sleep(DEAF)  # the prompt takes no click at first
    x, y = screen.geometry(wid)[:2]
    offset = BUTTON_WIDTH // 2 + (BUTTON_WIDTH + SPACING if allow else 0)
    click(env, x + right - offset, y + (top + bottom) // 2)
    wait_until(lambda: prompt_box(screen, wid) is None, 10, what="the prompt to go")
