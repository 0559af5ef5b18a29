"""What the tests do inside pages through WebDriver: bridge calls, windows, sizes."""

from selenium.common.exceptions import WebDriverException

from .xserver import wait_until

MISSING = object()

# Settles with {"ok": value} or {"erro": value}; a rejection that is not a bare text shows
# its type, so that a test comparing texts explains what arrived instead.
_SETTLE = """
function zevSettle(done) {
  const plain = (v) => typeof v === 'string' ? v : {tipo: typeof v, texto: String(v),
                                                    json: JSON.stringify(v)};
  return [(v) => done({ok: v}), (e) => done({erro: plain(e)})];
}
"""

_INVOKE = _SETTLE + """
const [command, args, withArgs, done] = arguments;
const [fulfil, reject] = zevSettle(done);
try {
  (withArgs ? window.zev.invoke(command, args) : window.zev.invoke(command)).then(fulfil, reject);
} catch (e) {
  done({lancou: String(e)});
}
"""

_START = _SETTLE + """
const [key, command, args] = arguments;
window.zevE2e = window.zevE2e || {};
window.zevE2e[key] = {pendente: true};
const [fulfil, reject] = zevSettle((r) => { r.ordem = Object.values(window.zevE2e)
    .filter((x) => !x.pendente).length; window.zevE2e[key] = r; });
window.zev.invoke(command, args).then(fulfil, reject);
"""


class Page:
    """A WebDriver session on the app, with the operations the tests share."""

    def __init__(self, driver, app_pid=None):
        self.driver = driver
        self.main = driver.current_window_handle
        self.app_pid = app_pid  # the app's UI process, where it is known

    def invoke(self, command, args=MISSING):
        with_args = args is not MISSING
        return self.driver.execute_async_script(_INVOKE, command,
                                                args if with_args else None, with_args)

    def start_invoke(self, key, command, args):
        """Starts a bridge call and returns at once; results() shows it when it settles."""
        self.driver.execute_script(_START, key, command, args)

    def results(self):
        return self.driver.execute_script("return window.zevE2e || {}")

    def wait_settled(self, keys, timeout):
        return wait_until(
            lambda: (r := self.results()) and all(k in r and not r[k].get("pendente", False)
                                                  for k in keys) and r,
            timeout, interval=0.1, what=f"bridge calls {keys} to settle")

    def go(self, url):
        self.driver.get(url)

    def script(self, source, *args):
        return self.driver.execute_script(source, *args)

    def viewport(self):
        return tuple(self.script("return [window.innerWidth, window.innerHeight]"))

    def location(self):
        return self.script("return location.href")

    def handles(self):
        return self.driver.window_handles

    def wait_handles(self, count, timeout=10):
        return wait_until(lambda: (h := self.handles()) and len(h) == count and h, timeout,
                          what=f"{count} window handles")

    def others(self):
        return [h for h in self.handles() if h != self.main]

    def switch(self, handle):
        self.driver.switch_to.window(handle)

    def wait_location(self, prefix, timeout=10):
        def there():
            try:
                return self.location().startswith(prefix)
            except WebDriverException:  # asked while the old document unloads
                return False
        return wait_until(there, timeout, what=f"the page to be at {prefix}")

    def in_window(self, handle, action):
        """Runs action() with the session switched to handle, then switches back."""
        current = self.driver.current_window_handle
        self.switch(handle)
        try:
            return action()
        finally:
            self.switch(current)
