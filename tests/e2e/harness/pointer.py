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


_AT_CLICK = """const [source, args] = arguments;
window.__clique = null;
document.addEventListener("click", () => {
  window.__clique = {valor: new Function(source).apply(null, args)};
}, {once: true, capture: true});"""


def run_at_click(page, screen, env, window, source, *args):
    """Runs `source` (a function body that reads `arguments`) in the page's handler of a real
    click in the middle of the page of the current window, as a page's button would on the
    operator's click; returns what it returned."""
    wx, wy, ww, wh = screen.geometry(window)
    iw, ih = page.viewport()
    x, y = wx + ww - iw // 2, wy + wh - ih // 2
    screen.raise_(window)  # over the windows that earlier clicks opened
    page.script(_AT_CLICK, source, list(args))
    click(env, x, y)
    return wait_until(lambda: page.script("return window.__clique"), 10,
                      what="the page's click handler")["valor"]
