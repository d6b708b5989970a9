#!/usr/bin/python3
# A drag source as a file manager is one: a small window at X,Y whose whole area can be dragged,
# offering as text/uri-list (copy or move, as a file manager offers them) the URIs that the file
# URIFILE holds when the drag starts, one a line, so that one window serves for many drags.
#   drag_source.py X Y URIFILE
# Prints "ready" once it is shown, and at the drag's end "dropped ACTION" or "failed REASON".
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
uri_file = sys.argv[3]

window = Gtk.Window(title="drag source")
window.set_default_size(160, 100)
window.move(x, y)
box = Gtk.EventBox()
box.add(Gtk.Label(label="files"))
window.add(box)

box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                    Gdk.DragAction.COPY | Gdk.DragAction.MOVE)


def on_get(_widget, _context, data, _info, _time):
    with open(uri_file, encoding="utf-8") as f:
        data.set_uris([line.strip() for line in f if line.strip()])


def on_end(_widget, context):
    action = context.get_selected_action()
    names = {Gdk.DragAction.COPY: "copy", Gdk.DragAction.MOVE: "move"}
    print("dropped " + names.get(action, str(int(action))), flush=True)


def on_failed(_widget, _context, result):
    print("failed " + result.value_nick, flush=True)
    return True


box.connect("drag-data-get", on_get)
box.connect("drag-end", on_end)
box.connect("drag-failed", on_failed)
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", lambda *_: print("ready", flush=True))
window.show_all()
Gtk.main()
