#!/usr/bin/python3
"""A window of another program on the compositor, standing in for a desktop's launcher or
panel: it takes the focus away from the app, and on the line "token" on its standard input it
writes an activation token for the app's next start on its standard output, as a launcher asks
one (through its display's launch context, for its focused window and its last input)."""

import sys

import gi

gi.require_version("Gtk", "4.0")
gi.require_version("Gdk", "4.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402

TITLE = "Lançador"


def main():
    app = Gtk.Application(application_id="com.orvanto.gc.TestLauncher",
                          flags=Gio.ApplicationFlags.NON_UNIQUE)

    def on_line(channel, _condition):
        line = channel.readline().strip()
        if not line:
            app.quit()
            return False
        if line == "token":
            context = Gdk.Display.get_default().get_app_launch_context()
            started = Gio.AppInfo.create_from_commandline("zev-gc", None,
                                                          Gio.AppInfoCreateFlags.NONE)
            print(context.get_startup_notify_id(started, []) or "", flush=True)
        return True

    def on_activate(_app):
        window = Gtk.ApplicationWindow(application=app, title=TITLE)
        window.set_default_size(400, 300)
        window.present()
        print("ready", flush=True)
        GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP,
                          on_line)

    app.connect("activate", on_activate)
    return app.run([sys.argv[0]])


if __name__ == "__main__":
    sys.exit(main())
