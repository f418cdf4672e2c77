"""The tray of an X11 desktop without a StatusNotifierWatcher: the system tray protocol's manager,
which owns the selection _NET_SYSTEM_TRAY_S<screen> and embeds the icon window a program asks it to
dock (XEmbed). A program docked here shows its tray menu itself, in its own process, where the
accessibility tree reaches it. The icon sits in a box of SIZE pixels at the given place on the
screen. Prints "ready" once it owns the selection; notes each icon it docks on standard error.

  xembed_tray.py X Y"""

import sys

SIZE = 24
SYSTEM_TRAY_REQUEST_DOCK = 0
XEMBED_EMBEDDED_NOTIFY = 0
XEMBED_VERSION = 0


def note(line):
    print(line, file=sys.stderr, flush=True)


def main():
    from Xlib import X, display
    from Xlib.protocol import event

    x, y = int(sys.argv[1]), int(sys.argv[2])
    server = display.Display()
    # An icon that leaves while it is docked is no failure of ours.
    server.set_error_handler(lambda error, request: note(f"X error (ignored): {error}"))
    screen = server.screen()
    root = screen.root
    box = root.create_window(x, y, SIZE, SIZE, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                             background_pixel=screen.white_pixel, override_redirect=True)
    box.map()
    selection = server.intern_atom(f"_NET_SYSTEM_TRAY_S{server.get_default_screen()}")
    opcode = server.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
    xembed = server.intern_atom("_XEMBED")
    box.set_selection_owner(selection, X.CurrentTime)
    server.sync()
    if server.get_selection_owner(selection) != box:
        note("another tray owns the selection")
        return 1
    # What a tray that starts says to the programs already running.
    manager = event.ClientMessage(window=root, client_type=server.intern_atom("MANAGER"),
                                  data=(32, [X.CurrentTime, selection, box.id, 0, 0]))
    root.send_event(manager, event_mask=X.StructureNotifyMask)
    server.flush()
    print("ready", flush=True)

    while True:
        message = server.next_event()
        if message.type != X.ClientMessage or message.client_type != opcode:
            continue
        _, data = message.data
        if data[1] != SYSTEM_TRAY_REQUEST_DOCK:
            continue
        icon = server.create_resource_object("window", data[2])
        icon.reparent(box, 0, 0)
        # The icon maps itself once told it is embedded.
        notify = event.ClientMessage(window=icon, client_type=xembed,
                                     data=(32, [X.CurrentTime, XEMBED_EMBEDDED_NOTIFY, 0, box.id, XEMBED_VERSION]))
        icon.send_event(notify, event_mask=X.NoEventMask)
        server.flush()
        note(f"docked window {data[2]:#x}")


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    sys.exit(main())
