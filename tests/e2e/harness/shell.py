"""What a desktop shell offers a program, and how the shell uses it: a tray (our own
StatusNotifierWatcher on the session bus, harness/tray_watcher.py) whose items' menus it reads and
clicks through com.canonical.dbusmenu; on an X11 desktop without one, a tray that embeds the icon
(harness/xembed_tray.py), whose menu the program shows itself; and a notification service
(python3-dbusmock's notification daemon) that records every notification and reports a click on one.
A tray must be there before the program starts: Qt decides once, at its start, whether there is one."""

import os
import sys

from .processes import wait_until

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"
NOTIFICATIONS = "org.freedesktop.Notifications"
NOTIFICATIONS_PATH = "/org/freedesktop/Notifications"
MOCK = "org.freedesktop.DBus.Mock"
TRAY_WATCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tray_watcher.py")
XEMBED_TRAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xembed_tray.py")


def session_bus():
    import dbus

    return dbus.SessionBus()


def owner_pid(bus, name):
    """The process that owns `name` on the bus."""
    import dbus

    daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
    return int(daemon.GetConnectionUnixProcessID(name))


class TrayMenu:
    """An item's menu as the shell shows it: entries with their labels, clicked by id."""

    def __init__(self, bus, service, path):
        import dbus

        self.menu = dbus.Interface(bus.get_object(service, path, introspect=False), MENU)

    def entries(self):
        """(id, label, enabled) of the menu's entries, in order; separators and hidden entries left out."""
        import dbus

        # The shell asks before it shows the menu, and the program may fill it then.
        self.menu.AboutToShow(0)
        _, (_, _, children) = self.menu.GetLayout(0, -1, dbus.Array([], signature="s"))
        found = []
        for child_id, properties, _ in children:
            if properties.get("type") == "separator" or not properties.get("visible", True):
                continue
            found.append((int(child_id), str(properties.get("label", "")), bool(properties.get("enabled", True))))
        return found

    def labels(self):
        return [label for _, label, _ in self.entries()]

    def click(self, label):
        """Clicks the entry that reads `label`, as the shell does when the person picks it."""
        import dbus

        entry = next((entry for entry in self.entries() if entry[1] == label), None)
        if entry is None:
            raise AssertionError(f"the tray menu has no entry {label!r}: {self.labels()}")
        if not entry[2]:
            raise AssertionError(f"the tray menu's entry {label!r} is disabled")
        self.menu.Event(entry[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))


class Tray:
    """The tray: our watcher, started now, and the items registered with it."""

    def __init__(self, processes):
        self.processes = processes
        self.process = processes.start_until_ready("tray-watcher", [sys.executable, TRAY_WATCHER],
                                                   "the tray's watcher to own its name on the session bus")
        self.bus = session_bus()

    def items(self):
        watcher = self.bus.get_object(WATCHER, WATCHER_PATH, introspect=False)
        return [str(item) for item in watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPERTIES)]

    def item_of(self, pid):
        """The bus name of the item process `pid` registered, or None."""
        for item in self.items():
            service = item.split("/", 1)[0]
            try:
                if owner_pid(self.bus, service) == pid:
                    return service
            except Exception:
                continue  # its owner left while we looked
        return None

    def wait_for_item(self, pid, timeout=15):
        return wait_until(f"process {pid} to register a tray item with the watcher", lambda: self.item_of(pid),
                          timeout, detail=lambda: f"registered: {self.items()}")

    def menu(self, service):
        """The menu of the item that `service` holds, as its Menu property names it."""
        item = self.bus.get_object(service, ITEM_PATH, introspect=False)
        return TrayMenu(self.bus, service, str(item.Get(ITEM, "Menu", dbus_interface=PROPERTIES)))


class X11Tray:
    """The tray of an X11 desktop without a watcher (harness/xembed_tray.py): the program docks its
    icon there and shows the icon's menu itself, where its accessibility tree holds it."""

    SIZE = 24

    def __init__(self, processes, desktop, x, y):
        self.processes = processes
        self.desktop = desktop
        self.place = (x, y)
        self.process = processes.start_until_ready("xembed-tray", [sys.executable, XEMBED_TRAY, str(x), str(y)],
                                                   "the X11 tray to own its selection")

    def icon_docked(self, pid):
        """True once a window of process `pid` sits in the tray."""
        from Xlib import X

        pid_atom = self.desktop.x.intern_atom("_NET_WM_PID")
        for window in self.desktop.root.query_tree().children:
            geometry = window.get_geometry()
            if (geometry.x, geometry.y) != self.place:
                continue
            for icon in window.query_tree().children:
                prop = icon.get_full_property(pid_atom, X.AnyPropertyType)
                if prop is not None and prop.value and prop.value[0] == pid and \
                        icon.get_attributes().map_state == X.IsViewable:
                    return True
        return False

    def click(self, button=1):
        """The person's click on the icon; the right button (3) opens its menu."""
        self.desktop.click(self.place[0] + self.SIZE // 2, self.place[1] + self.SIZE // 2, button)

    def right_click(self):
        self.click(button=3)

    def stop(self):
        self.processes.stop(self.process)


class Notifications:
    """The desktop's notification service: dbusmock's notification daemon, which records every call."""

    def __init__(self, processes):
        import dbus

        self.process = processes.start(
            "notifications", ["/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon"])
        self.bus = session_bus()
        wait_until("the notification service to own its name on the session bus",
                   lambda: self.bus.name_has_owner(NOTIFICATIONS), timeout=15)
        self.mock = dbus.Interface(self.bus.get_object(NOTIFICATIONS, NOTIFICATIONS_PATH), MOCK)

    def shown(self):
        """(id, app name, summary, body, actions) of every notification shown so far. The daemon
        numbers new notifications from 1 in the order it got them."""
        shown, next_number = [], 1
        for _, method, args in self.mock.GetCalls():
            if method != "Notify":
                continue
            app, replaces, summary, body, actions = args[0], int(args[1]), args[3], args[4], args[5]
            if not replaces:
                replaces, next_number = next_number, next_number + 1
            shown.append((replaces, str(app), str(summary), str(body), [str(action) for action in actions]))
        return shown

    def wait_for(self, summary, timeout=15):
        return wait_until(f"a notification {summary!r}",
                          lambda: next((n for n in self.shown() if n[2] == summary), None), timeout,
                          detail=lambda: f"shown: {self.shown()}")

    def click(self, number, action="default"):
        """What the service reports when the person clicks notification `number`."""
        import dbus

        self.mock.EmitSignal("", "ActionInvoked", "us", [dbus.UInt32(number), action])
