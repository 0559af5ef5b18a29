"""A desktop notification service on a private session bus, for one test.

Run as a script (by the tests' own python3, which has python3-gi) with DBUS_SESSION_BUS_ADDRESS
set, it owns org.freedesktop.Notifications, the name through which the engine shows a page's
notifications outside a sandbox, and writes one JSON line to its standard output for each
Notify call, with the id it answered. Its first line, {"ready": true}, comes once it owns the
name. A line "click <id>" on its standard input clicks that notification. Its arguments are
the capabilities it reports (by default "body" and "actions"; "body-markup" makes it a service
that renders markup, as most desktops' do). The NotificationService class starts it, reads its
lines and clicks.
"""

import json
import os
import subprocess
import sys
from pathlib import Path

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/>
      <arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""


def _serve(capabilities):
    from gi.repository import Gio, GLib

    interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    shown = [0]

    def record(entry):
        print(json.dumps(entry, ensure_ascii=False), flush=True)

    def on_call(connection, sender, path, name, method, params, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (capabilities,)))
        elif method == "Notify":
            app_name, _, _, summary, body, actions, hints, _ = params.unpack()
            shown[0] += 1
            record({"id": shown[0], "app": app_name, "summary": summary, "body": body,
                    "actions": actions,
                    "desktop_entry": hints.get("desktop-entry", "")})
            invocation.return_value(GLib.Variant("(u)", (shown[0],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("teste", "zev", "1", "1.2")))
        else:
            invocation.return_value(None)

    def on_bus(connection, name):
        connection.register_object(PATH, interface, on_call)
        GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                          GLib.IOCondition.IN | GLib.IOCondition.HUP,
                          lambda *_: on_command(connection))

    def on_command(connection):
        # "click <id>": the operator clicks that notification, as a desktop reports it.
        words = sys.stdin.readline().split()
        if not words:
            return False
        if words[0] == "click":
            connection.emit_signal(None, PATH, NAME, "ActionInvoked",
                                   GLib.Variant("(us)", (int(words[1]), "default")))
        return True

    def on_lost(connection, name):
        print(f"could not own {name}", file=sys.stderr, flush=True)
        os._exit(1)

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, on_bus,
                     lambda connection, name: record({"ready": True}), on_lost)
    GLib.MainLoop().run()


class NotificationService:
    """The service above as a child process on the bus at address."""

    def __init__(self, address, logdir, capabilities=("body", "actions")):
        from .xserver import die_with_parent, wait_until

        self._out = Path(logdir) / "notifications.jsonl"
        errors = Path(logdir) / "notifications.err"
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        with open(self._out, "wb") as out, open(errors, "wb") as err:
            self._proc = subprocess.Popen([sys.executable, __file__, *capabilities], env=env,
                                          stdout=out, stderr=err, stdin=subprocess.PIPE,
                                          preexec_fn=die_with_parent)
        wait_until(lambda: self._lines() or self._proc.poll() is not None, 10,
                   what="the notification service")
        if self._lines() != [{"ready": True}]:
            self.close()
            raise RuntimeError("the notification service did not start: "
                               + errors.read_text(errors="replace"))

    def _lines(self):
        text = self._out.read_text(encoding="utf-8")
        return [json.loads(line) for line in text.splitlines() if line.endswith("}")]

    def received(self):
        """The notifications received so far, in order."""
        return [line for line in self._lines() if "ready" not in line]

    def click(self, notification_id):
        self._proc.stdin.write(f"click {notification_id}\n".encode())
        self._proc.stdin.flush()

    def close(self):
        self._proc.stdin.close()
        if self._proc.poll() is None:
            self._proc.terminate()
        self._proc.wait(5)


if __name__ == "__main__":
    _serve(sys.argv[1:])
