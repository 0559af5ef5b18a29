#!/usr/bin/python3
"""A window of another program that offers one file for dragging, as a file manager does.

Usage: drag_source.py FILE TITLE
"""

import sys
from pathlib import Path

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def main():
    uri = Path(sys.argv[1]).resolve().as_uri()
    title = sys.argv[2]

    def prepare(_source, _x, _y):
        data = GLib.Bytes.new((uri + "\r\n").encode())
        return Gdk.ContentProvider.new_for_bytes("text/uri-list", data)

    def activate(app):
        window = Gtk.ApplicationWindow(application=app, title=title)
        window.set_default_size(200, 200)
        label = Gtk.Label(label="arquivo")
        source = Gtk.DragSource(actions=Gdk.DragAction.COPY)
        source.connect("prepare", prepare)
        label.add_controller(source)
        window.set_child(label)
        window.present()

    app = Gtk.Application(flags=Gio.ApplicationFlags.NON_UNIQUE)
    app.connect("activate", activate)
    return app.run([])


if __name__ == "__main__":
    sys.exit(main())
