#!/usr/bin/python3
"""A small window that a file manager's drag starts from: dragging its label
with the mouse offers the files named on the command line (text/uri-list),
as a file manager does. It ends when the drag ends.

    drag_source.py FILE...

It tells on its standard output, a line each, how the drag goes, so that
whoever holds the mouse can wait for it instead of guessing:

    ready              the window is up and takes the mouse
    begin              the drag started
    over XID ACTIONS   the window XID answered that it takes the drop
                       (ACTIONS 0: it refuses it)
    dropped            the files were dropped
    failed RESULT      the drag ended without a drop (no-target, ...)
    end                the drag is over; the program ends
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

TITLE = "zarvel-drag-source"


def say(*words):
    print(*words, flush=True)


def on_begin(widget, context):
    say("begin")

    def on_action(context, actions):
        target = context.get_dest_window()
        say("over", target.get_xid() if target else 0, int(actions))

    context.connect("action-changed", on_action)
    context.connect("drop-performed", lambda context, time: say("dropped"))


def on_failed(widget, context, result):
    say("failed", result.value_nick)
    return False


def main():
    uris = [GLib.filename_to_uri(path, None) for path in sys.argv[1:]]
    window = Gtk.Window(title=TITLE)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="drag"))
    window.add(area)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    area.drag_source_add_uri_targets()
    area.connect("drag-data-get", lambda w, context, data, info, time: data.set_uris(uris))
    area.connect("drag-begin", on_begin)
    area.connect("drag-failed", on_failed)
    area.connect("drag-end", lambda *args: (say("end"), Gtk.main_quit()))
    window.connect("map-event", lambda *args: say("ready"))
    window.connect("destroy", lambda *args: Gtk.main_quit())
    window.set_default_size(160, 100)
    window.move(0, 0)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
