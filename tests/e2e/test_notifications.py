"""Web notifications: a page's request names its server in a prompt, the operator's answer
reaches the page, the notifications of an allowed page reach the desktop's notification
service, and a click on one brings its window forward. Under WebDriver the engine denies the request without asking the app, so the app
runs without automation, on a private session bus where the test's own service owns
org.freedesktop.Notifications, and the page reports to its server what it got."""

from urllib.parse import parse_qsl, urlsplit

import pytest

from harness.app import APP_ID, LOCAL_TITLE, wait_window
from harness.chooser import screenshots_folder
from harness.notification_service import NotificationService
from harness.prompts import answer, prompt_box
from harness.servers import Reply, json_reply
from harness.xserver import click, screenshot, wait_until, xdotool

TITLE = "Título do aviso"
BODY = "Transmissão às 20h: confira a escala"
SERVER_TITLE = "Tela com avisos"
# The engine lets a page ask only during a user's gesture, so the page asks at the
# operator's click. It reports every step; a notification of a denied page fails at once.
PAGE = f"""<title>{SERVER_TITLE}</title><body style='margin:0;background:#fff'><script>
const relato = (chave, valor) => fetch('/relato?' + chave + '=' + encodeURIComponent(valor));
addEventListener('click', () => Notification.requestPermission().then((resposta) => {{
  relato('resposta', resposta);
  const aviso = new Notification({TITLE!r}, {{body: {BODY!r}}});
  aviso.onshow = () => relato('aviso', 'mostrado');
  aviso.onclick = () => relato('clique', 'sim');
  aviso.onerror = () => relato('aviso', 'recusado');
}}), {{once: true}});
relato('antes', Notification.permission);
</script>"""


@pytest.fixture
def notifications(session_bus, tmp_path):
    service = NotificationService(session_bus, tmp_path)
    yield service
    service.close()


def reported(server, key):
    """The first value that the page reported for key."""
    def values():
        pairs = [pair for p in server.paths() if p.startswith("/relato?")
                 for pair in parse_qsl(urlsplit(p).query)]
        return [v for k, v in pairs if k == key]
    return wait_until(values, 15, what=f"the page to report {key!r}")[0]


def open_server(screen, app, server):
    """Types the server's address into the chooser, as the operator does; its window."""
    env = {"DISPLAY": screen.display_name}
    chooser = wait_window(screen, app, LOCAL_TITLE)
    xdotool(env, "windowfocus", "--sync", str(chooser))
    xdotool(env, "type", "--delay", "40", server.base)
    xdotool(env, "key", "Return")
    return wait_window(screen, app, SERVER_TITLE)


CASES = {  # the operator's answer: (allow, the page's permission, its notification, delivered)
    "permitir": (True, "granted", "mostrado", [(TITLE, BODY)]),
    "bloquear": (False, "denied", "recusado", []),
}


@pytest.mark.parametrize("case", CASES)
def test_the_operators_answer_decides_whether_notifications_reach_the_desktop(
        sandbox, screen, servers, session_bus, notifications, launch, case):
    # launch comes last: the app ends before the service and the bus it uses.
    allow, permission, shown, delivered = CASES[case]
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=PAGE), "/relato": Reply(body="")})
    app = launch(sandbox.env(bus=session_bus))
    window = open_server(screen, app, server)
    assert reported(server, "antes") == "default"
    # No prompt before the operator's click (the first paint may come late).
    wait_until(lambda: prompt_box(screen, window) is None, 10, what="the page without a prompt")

    env = {"DISPLAY": screen.display_name}
    x, y, width, height = screen.geometry(window)
    click(env, x + width // 2, y + height // 2)
    wait_until(lambda: prompt_box(screen, window), 10, what="the notification prompt")
    screenshot(screen.display_name, window, screenshots_folder() / f"notificacoes-{case}.png")
    answer(screen, env, window, allow)
    assert reported(server, "resposta") == permission
    assert reported(server, "aviso") == shown

    # The page has seen its notification shown or refused: what was sent is on its way.
    received = wait_until(lambda: len(notifications.received()) >= len(delivered)
                          and [notifications.received()], 10, what="the notification")[0]
    # The title names the server, so that no page can pose as the app.
    server_name = server.base.removeprefix("http://")
    assert [(n["summary"], n["body"]) for n in received] == [
        (f"{server_name} — {title}", body) for title, body in delivered]
    # The desktop finds the app's name and icon through its desktop entry.
    assert all(n["desktop_entry"] == APP_ID for n in received)


def test_a_click_on_a_notification_brings_its_window_forward(
        sandbox, screen, servers, session_bus, notifications, launch):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=PAGE), "/relato": Reply(body="")})
    app = launch(sandbox.env(bus=session_bus))
    window = open_server(screen, app, server)
    env = {"DISPLAY": screen.display_name}
    wait_until(lambda: prompt_box(screen, window) is None, 10, what="the page without a prompt")
    x, y, width, height = screen.geometry(window)
    click(env, x + width // 2, y + height // 2)
    answer(screen, env, window, True)
    [shown] = wait_until(lambda: notifications.received(), 10, what="the notification")

    cover = screen.cover_window()
    assert screen.focused() == cover
    notifications.click(shown["id"])
    assert reported(server, "clique") == "sim"
    wait_until(lambda: screen.toplevels()[-1] == window and screen.focused() == window, 10,
               what="the window to come forward")


NICKNAME = "GC do estudio"
# The page tries to give itself a name through the host's command before it asks.
SELF_NAMING = f"""<script>
window.zev.invoke('testar_servidor', {{endereco: location.origin, apelido: 'Estúdio falso'}})
  .then(() => relato('nome', 'aceito'), () => relato('nome', 'recusado'));
</script>"""


@pytest.mark.parametrize("nickname", [NICKNAME, ""], ids=["nickname", "none"])
def test_a_server_added_with_a_nickname_is_named_by_it(
        sandbox, screen, servers, session_bus, notifications, launch, nickname):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=PAGE + SELF_NAMING), "/relato": Reply(body="")})
    app = launch(sandbox.env(bus=session_bus))
    env = {"DISPLAY": screen.display_name}
    chooser = wait_window(screen, app, LOCAL_TITLE)
    xdotool(env, "windowfocus", "--sync", str(chooser))
    if nickname:  # the nickname field comes before the address field, which has the keyboard
        xdotool(env, "key", "shift+Tab")
        xdotool(env, "type", "--delay", "40", nickname)
        xdotool(env, "key", "Tab")
    xdotool(env, "type", "--delay", "40", server.base)
    xdotool(env, "key", "Return")
    window = wait_window(screen, app, SERVER_TITLE)
    assert reported(server, "nome") == "recusado"

    wait_until(lambda: prompt_box(screen, window) is None, 10, what="the page without a prompt")
    x, y, width, height = screen.geometry(window)
    click(env, x + width // 2, y + height // 2)
    wait_until(lambda: prompt_box(screen, window), 10, what="the notification prompt")
    answer(screen, env, window, True)
    [shown] = wait_until(lambda: notifications.received(), 10, what="the notification")
    assert shown["summary"] == f"{nickname or server.base.removeprefix('http://')} — {TITLE}"
