"""Lanorix as a monitor, in the tray. On a desktop without a tray, turning on a scheduled scan says
that the checks run only while the window is open, and closing the window ends the program.
On a desktop with one (our own tray watcher, harness/shell.py), the program registers its item, keeps
running when its window is closed, and a desktop shell drives it through the item's exported menu
(com.canonical.dbusmenu) in the language chosen: Scan now stores a scan and alerts the new devices,
Open brings the window back, Test now starts a speed test, a click on the alert brings the window
forward on the Devices screen, and Quit ends the program at once, with code 0, even while the test
runs, and with everything stored kept. On an X11 desktop whose tray embeds icons (no watcher), the
program shows the icon's menu itself, and a screen reader finds, reads and presses its entries in
the accessibility tree."""

import datetime
import time

from common_steps import expect_dashboard, open_view, start_on_dashboard
from dashboard_scenarios import GAUGE_MAXIMUM, device_card, gauge, lan_hosts, require_dashboard
from harness.desktop import SCREEN
from harness.processes import wait_until
from harness.shell import Notifications, Tray, X11Tray
from harness.ui import COMBO_BOX, LABEL, LIST_ITEM, PUSH_BUTTON, labelled

MENU_ITEM = "menu item"
MENU_KEYS = ("trayOpen", "trayScanNow", "trayTestNow", "trayQuit")
SCAN_WITHIN = 60
QUIT_WITHIN = 5
# How long a program whose window was closed is watched for ending by itself.
STAYS_FOR = 1.5


def choose(s, field_key, entry):
    """Picks `entry` in the drop-down that the label `field_key` names, as a person does."""
    s.ui.press(labelled(s.t(field_key)), role=COMBO_BOX, clipped=False)
    s.click(LIST_ITEM, entry)


def window_forward(s, why):
    """The program's window back on the display, showing and active, as the person sees it."""
    pyatspi = s.ui._pyatspi
    s.window = s.desktop.main_window(s.program.pid)

    def active_window():
        for index in range(s.ui.app.childCount):
            window = s.ui.app.getChildAtIndex(index)
            states = window.getState()
            if states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_ACTIVE):
                return window
        return None

    def window_states():
        windows = [s.ui.app.getChildAtIndex(index) for index in range(s.ui.app.childCount)]
        return "its windows' states: " + "; ".join(
            ", ".join(pyatspi.stateToString(state) for state in window.getState().getStates()) for window in windows)

    wait_until(f"the window to be shown and active {why}", active_window, 10, detail=window_states)


def window_closed(s):
    """The window gone from the display while the program runs on."""
    s.desktop.close_window(s.window)
    wait_until("the window to leave the display", lambda: not s.desktop.windows_of(s.program.pid), 10)
    time.sleep(STAYS_FOR)
    if s.program.poll() is not None:
        raise AssertionError(f"the program ended (code {s.program.returncode}) when its window was closed")


def window_in_tray(s, tray, item):
    """The window gone from the display while the program runs on with its item in the tray."""
    window_closed(s)
    if tray.item_of(s.program.pid) != item:
        raise AssertionError(f"the program's tray item is gone: the watcher lists {tray.items()}")


def no_tray(s):
    """A desktop without a tray: turning on a scheduled scan, the program says that the checks need
    the window open (once per start: tst_app_widget), and closing the window ends it."""
    start_on_dashboard(s)

    with s.step("no tray: a scheduled scan turned on"):
        open_view(s, "sidebarSettings", "settingsTitle")
        choose(s, "scheduleScan", s.t("scheduleEveryMinutes", count=5))
        s.ui.wait_for_text(s.t("trayUnavailable"))
        s.ui.press(s.t("close"))
        s.ui.wait_gone(LABEL, s.t("trayUnavailable"))

    with s.step("no tray: closing the window ends the program"):
        s.close()


def tray(s):
    no_tray(s)
    tray_menu_in_process(s)
    tray_of_the_desktop(s)


def tray_of_the_desktop(s):
    """The tray as today's desktops have it (StatusNotifierWatcher), driven as their shells drive it."""

    # A scan a minute ago that saw only the router: the next scan finds the rest new, and the
    # schedule (every 5 minutes) waits.
    hosts = lan_hosts(s)
    gateway = s.facts["GATEWAY_IP"]
    gateway_mac = dict(s.answering_hosts())[gateway]
    earlier = (datetime.datetime.now() - datetime.timedelta(minutes=1)).strftime("%Y-%m-%dT%H:%M:%S")
    s.store("INSERT INTO scan_history (date, ips) VALUES (?, ?)", earlier, gateway)
    s.store("INSERT INTO devices (ip_address, mac_address, manufacturer, hostname, first_seen, last_seen) "
            "VALUES (?, ?, '', 'Roteador', ?, ?)", gateway, gateway_mac, earlier, earlier)

    tray = Tray(s.processes)
    notifications = Notifications(s.processes)
    s.start()
    pid = s.program.pid
    with s.step("the item in the tray, its menu in Portuguese"):
        expect_dashboard(s)
        require_dashboard(s)
        item = tray.wait_for_item(pid)
        menu = tray.menu(item)
        labels = [s.t(key) for key in MENU_KEYS]
        wait_until(f"the tray menu to read {labels}", lambda: menu.labels() == labels, 10,
                   detail=lambda: f"it reads {menu.labels()}")

    with s.step("English chosen: the tray menu follows"):
        open_view(s, "sidebarSettings", "settingsTitle")
        choose(s, "selectLanguage", s.t("english"))
        s.language = "en"
        s.ui.wait_for_text(s.t("settingsTitle"))
        labels = [s.t(key) for key in MENU_KEYS]
        wait_until(f"the tray menu to read {labels}", lambda: menu.labels() == labels, 10,
                   detail=lambda: f"it reads {menu.labels()}")
        home = s.ui.press(s.t("sidebarHome"))
        wait_until("the home view to be the one shown", lambda: home.description == "selected", 10)
        expect_dashboard(s)

    with s.step("the window closed: the program stays in the tray"):
        window_in_tray(s, tray, item)

    new = len(hosts) - 1
    alert = s.t("alertNewDevicesTitle", count=new) if new > 1 else s.t("alertNewDeviceTitle")
    with s.step("Scan now, from the tray"):
        menu.click(s.t("trayScanNow"))
        wait_until("the scan to be stored", lambda: s.query("SELECT COUNT(*) FROM scan_history") == [(2,)],
                   SCAN_WITHIN)
        stored = s.query("SELECT ips FROM scan_history ORDER BY id DESC LIMIT 1")[0][0]
        if stored != ",".join(ip for ip, _ in hosts):
            raise AssertionError(f"the scan stored {stored!r}, expected {[ip for ip, _ in hosts]}")
        number, app, _, _, actions = notifications.wait_for(alert)
        if app != "Lanorix" or "default" not in actions:
            raise AssertionError(f"the alert came from {app!r} with the actions {actions}")
        if s.desktop.windows_of(pid):
            raise AssertionError("the scan brought the window back by itself")

    with s.step("Open, from the tray: the scan's devices on the dashboard"):
        menu.click(s.t("trayOpen"))
        window_forward(s, "after Open")
        expect_dashboard(s)
        for ip, _ in hosts:
            device_card(s, ip)

    with s.step("Test now, from the tray: the speed test under way"):
        menu.click(s.t("trayTestNow"))
        s.ui.wait_for_text(s.t("downloadSpeed"), timeout=15)
        wait_until("the gauge to show the download's rate", lambda: 0 < gauge(s).currentValue <= GAUGE_MAXIMUM, 15)

    with s.step("the alert clicked: the window forward on the Devices screen"):
        window_in_tray(s, tray, item)
        notifications.click(number)
        window_forward(s, "after the alert was clicked")
        entry = s.ui.wait_for(PUSH_BUTTON, s.t("sidebarDevices"))
        wait_until("the Devices screen to be the one shown", lambda: entry.description == "selected", 10,
                   detail=s.ui.describe)
        s.ui.wait_for_text(s.t("devicesTitle"))

    with s.step("Quit, from the tray, while the speed test runs"):
        menu.click(s.t("trayQuit"))
        s.wait_for_exit(0, QUIT_WITHIN, "after Quit")
        if s.query("SELECT COUNT(*) FROM network_stats") != [(0,)]:
            raise AssertionError("the speed test had ended before Quit: nothing shows that Quit ends a running check")
        if s.query("SELECT COUNT(*) FROM scan_history") != [(2,)]:
            raise AssertionError("the scans stored before Quit are not all there")
        stored = {ip for (ip,) in s.query("SELECT ip_address FROM devices")}
        if stored != {ip for ip, _ in hosts}:
            raise AssertionError(f"the devices stored are {sorted(stored)}, expected {[ip for ip, _ in hosts]}")
        wait_until("the program's item to leave the tray", lambda: not tray.items(), 5,
                   detail=lambda: f"registered: {tray.items()}")


def tray_menu_in_process(s):
    """An X11 desktop whose tray embeds icons: the program shows the icon's menu itself, and a screen
    reader reads and presses its entries in the accessibility tree."""
    x11 = X11Tray(s.processes, s.desktop, SCREEN[0] - 2 * X11Tray.SIZE, SCREEN[1] - 2 * X11Tray.SIZE)
    s.start()
    pid = s.program.pid

    def open_menu():
        """The icon's menu, opened with a right click: its entries as a screen reader reads them."""
        menu = s.ui.popup(x11.right_click)

        def listed():
            entries = {node.name: node for node in s.ui.children_of(menu, MENU_ITEM)}
            return entries if len(entries) >= len(MENU_KEYS) else None

        entries = wait_until("the menu to list its entries", listed, 5)
        labels = [s.t(key) for key in MENU_KEYS]
        if list(entries) != labels:
            raise AssertionError(f"the icon's menu reads {list(entries)}, expected {labels}")
        return entries

    with s.step("an X11 tray: the icon docked, the window closed into it"):
        expect_dashboard(s)
        wait_until("the icon to be docked in the tray", lambda: x11.icon_docked(pid), 10)
        window_closed(s)

    with s.step("Open, from the icon's menu as a screen reader reads it"):
        s.ui.activate(open_menu()[s.t("trayOpen")])
        window_forward(s, "after Open")
        expect_dashboard(s)

    with s.step("a click on the icon brings the window back"):
        window_closed(s)
        x11.click()
        window_forward(s, "after a click on the icon")

    with s.step("Quit, from the icon's menu"):
        window_closed(s)
        s.ui.activate(open_menu()[s.t("trayQuit")])
        s.wait_for_exit(0, QUIT_WITHIN, "after Quit")
    x11.stop()
