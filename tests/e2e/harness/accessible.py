"""The app's own widgets as a screen reader sees them, on the app's session bus: the rows of
text and buttons that its windows show now (a download notice: its text, "Abrir", "Abrir
pasta"). The app must run with GTK_A11Y=atspi and a session bus, which starts the
accessibility bus by itself once private_accessibility_bus has given it a folder of its own."""

import json
import os
import subprocess

# Runs in a child process with the app's session bus; prints the shown rows as JSON.
_READ = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

BUTTONS = (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON)

# GTK 4.8 marks only windows as showing; a hidden widget loses its visible state.
def shown(node):
    return node is not None and node.get_state_set().contains(Atspi.StateType.VISIBLE)

def rows(node, found, depth=0):
    # Each shown node with a label and buttons among its children: [texts, buttons].
    if node is None or depth > 40 or (depth and not shown(node)):
        return
    children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    children = [c for c in children if shown(c)]
    texts = [c.get_name() or c.get_text(0, -1) for c in children
             if c.get_role() == Atspi.Role.LABEL]
    buttons = [c.get_name() for c in children if c.get_role() in BUTTONS]
    if texts and buttons:
        found.append([texts, buttons])
    for child in children:
        rows(child, found, depth + 1)

desktop = Atspi.get_desktop(0)
found = []
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is not None and app.get_process_id() == int(sys.argv[1]):
        rows(app, found)
print(json.dumps(found))
"""


# Sets the activation environment of the session bus at argv[1].
_PRIVATE = r"""
import sys
from gi.repository import Gio, GLib
bus = Gio.DBusConnection.new_for_address_sync(
    sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
    | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
              "UpdateActivationEnvironment",
              GLib.Variant("(a{ss})", ({"XDG_RUNTIME_DIR": sys.argv[2]},)), None,
              Gio.DBusCallFlags.NONE, 10000, None)
"""


def private_accessibility_bus(bus, runtime):
    """Makes the accessibility bus that the session bus starts keep its socket in runtime:
    without a runtime folder it would use one in the user's home, which tests running beside
    this one share."""
    subprocess.run(["/usr/bin/python3", "-c", _PRIVATE, bus, str(runtime)], check=True,
                   timeout=30, capture_output=True)


def shown_rows(bus, pid):
    """[texts, button names] of each row of labels and buttons that the app with process id
    pid shows now."""
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus)
    done = subprocess.run(["/usr/bin/python3", "-c", _READ, str(pid)], env=env,
                          capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise RuntimeError("reading the accessible tree failed: " + done.stderr)
    return json.loads(done.stdout)
