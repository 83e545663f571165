#!/usr/bin/python3
"""A small window that a file manager's drag starts from: dragging its label
with the mouse offers the files named on the command line (text/uri-list),
as a file manager does. It ends when the drag ends.

    drag_source.py FILE...
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

TITLE = "zarvel-drag-source"


def main():
    uris = [GLib.filename_to_uri(path, None) for path in sys.argv[1:]]
    window = Gtk.Window(title=TITLE)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="drag"))
    window.add(area)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    area.drag_source_add_uri_targets()
    area.connect("drag-data-get", lambda w, context, data, info, time: data.set_uris(uris))
    area.connect("drag-end", lambda *args: Gtk.main_quit())
    window.connect("destroy", lambda *args: Gtk.main_quit())
    window.set_default_size(160, 100)
    window.move(0, 0)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
