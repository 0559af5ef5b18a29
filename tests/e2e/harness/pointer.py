"""Real pointer clicks on page elements, at their place on the screen."""

from .xserver import click, move_pointer, wait_until

# A page that records `window.ponteiro = [e.clientX, e.clientY]` on mousemove tells where the
# pointer reached it; the click waits until that is inside the element.
_INSIDE = """const [id, p] = arguments;
return !!p && document.getElementById(id).contains(document.elementFromPoint(p[0], p[1]));"""


def click_element(page, screen, env, window, element_id, button=1, modifiers=()):
    """Clicks the middle of the element in the page of the current window, shown in the X
    window `window` (its web view fills the bottom of the window, below the menu bar)."""
    wx, wy, ww, wh = screen.geometry(window)
    iw, ih = page.viewport()
    left, top = wx + ww - iw, wy + wh - ih
    rect = page.script("const r = document.getElementById(arguments[0]).getBoundingClientRect();"
                       "return [r.x + r.width / 2, r.y + r.height / 2]", element_id)
    x, y = round(left + rect[0]), round(top + rect[1])
    page.script("window.ponteiro = null")
    move_pointer(env, x, y)
    wait_until(lambda: page.script(_INSIDE, element_id, page.script("return window.ponteiro")),
               15, what="the pointer to reach the element")
    click(env, x, y, button=button, modifiers=modifiers)
