"""Real pointer clicks on page elements, at their place on the X screen."""

from .xserver import click, wait_until


def click_element(page, screen, title, element_id):
    """Clicks the middle of the element of the page shown in the window with this title."""
    (window,) = wait_until(lambda: screen.windows_named(title), 10, what=f"a window '{title}'")
    wx, wy, ww, wh = screen.geometry(window)
    iw, ih = page.viewport()
    # The web view fills the bottom of the window, below the menu bar.
    left, top = wx + ww - iw, wy + wh - ih
    x, y = page.script("const r = document.getElementById(arguments[0]).getBoundingClientRect();"
                       "return [r.x + r.width / 2, r.y + r.height / 2]", element_id)
    screen.raise_(window)
    click({"DISPLAY": screen.display_name}, round(left + x), round(top + y))
