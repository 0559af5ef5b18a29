"""What pages hand to the desktop is plain text: a window title without control characters
and of a sane length; notifications without control characters, with their markup escaped for
a service that renders markup, a one-line title, and at a pace per server (the rest dropped
with one notice of the app's own)."""

import time

import pytest

from harness.app import LOCAL_TITLE, wait_window
from harness.notification_service import NotificationService
from harness.prompts import answer, prompt_box
from harness.servers import Reply, json_reply
from harness.xserver import click, wait_until, xdotool

# BEL, ESC sequences (a terminal title, a colour), C1 controls (CSI, NEL) and a long tail.
HOSTILE_TITLE = "Alerta\a\x1b]0;falso\a\x1b[31m\u009b2J\u0085fim " + "x" * 3000
SHOWN_TITLE = "Alerta]0;falso[31m2Jfim " + "x" * (200 - 25) + "\u2026"


def test_a_window_title_loses_control_characters_and_is_cut(page, servers, screen):
    site = servers.http({"/": Reply(body="<title>Textos</title>")})
    page.go(site.url("/"))
    page.script("document.title = arguments[0]", HOSTILE_TITLE)
    names = wait_until(lambda: [screen.name(w) for w in screen.toplevels()
                                if (screen.name(w) or "").startswith("Alerta")], 10,
                       what="the new title")
    assert names == [SHOWN_TITLE]


NOTIFY_TITLE = "<b>Fim</b> do\x1b[2J\nbloco\a"
NOTIFY_BODY = "<a href='http://10.0.0.9/'>clique</a> & <img src=x>\x07\nsegunda linha\u009b"
PAGE_TITLE = "Tela de avisos"
# At the operator's click the page asks, then sends eight notifications at once.
PAGE = f"""<title>{PAGE_TITLE}</title><body style='margin:0;background:#fff'><script>
addEventListener('click', () => Notification.requestPermission().then((resposta) => {{
  for (let i = 0; i < 8; i++) new Notification({NOTIFY_TITLE!r} + i, {{body: {NOTIFY_BODY!r}}});
  fetch('/enviados');
}}), {{once: true}});
</script>"""


@pytest.fixture
def markup_notifications(session_bus, tmp_path):
    service = NotificationService(session_bus, tmp_path,
                                  capabilities=("body", "body-markup", "actions"))
    yield service
    service.close()


def test_notifications_are_plain_text_at_a_pace(sandbox, screen, servers, session_bus,
                                                markup_notifications, launch):
    server = servers.zev(json_reply({"papel": "gc"}),
                         {"/": Reply(body=PAGE), "/enviados": Reply(body="")})
    app = launch(sandbox.env(bus=session_bus))
    env = {"DISPLAY": screen.display_name}
    chooser = wait_window(screen, app, LOCAL_TITLE)
    xdotool(env, "windowfocus", "--sync", str(chooser))
    xdotool(env, "type", "--delay", "40", server.base)
    xdotool(env, "key", "Return")
    window = wait_window(screen, app, PAGE_TITLE)
    wait_until(lambda: prompt_box(screen, window) is None, 10, what="the page without a prompt")
    x, y, width, height = screen.geometry(window)
    click(env, x + width // 2, y + height // 2)
    wait_until(lambda: prompt_box(screen, window), 10, what="the notification prompt")
    answer(screen, env, window, True)
    wait_until(lambda: "/enviados" in server.paths(), 15, what="the page's notifications")
    wait_until(lambda: len(markup_notifications.received()) >= 6, 15, what="notifications")
    time.sleep(2)  # nothing more comes
    received = [(n["summary"], n["body"]) for n in markup_notifications.received()]
    name = server.base.removeprefix("http://")
    body = ("&lt;a href=&#39;http://10.0.0.9/&#39;&gt;clique&lt;/a&gt; &amp; &lt;img src=x&gt;"
            "\nsegunda linha")
    shown = [(f"{name} — &lt;b&gt;Fim&lt;/b&gt; do[2J bloco{i}", body) for i in range(5)]
    notice = (name, "Avisos demais deste servidor: alguns não foram mostrados.")
    assert received == shown + [notice]
