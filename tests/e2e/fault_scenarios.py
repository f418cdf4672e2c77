"""What a person meets when the network or the disk lets the program down in the middle of a scan: a
clear notice in their language, nothing wrong stored, and the next scan working."""

import subprocess
import sys
import time

from dashboard_scenarios import device_card, lan_hosts, require_dashboard, scan_network, SCAN_WITHIN
from common_steps import start_on_dashboard
from harness.ui import PUSH_BUTTON

# Longer than the program waits for a busy database before it gives up on a write.
LOCK_SECONDS = 10
# Into the sweep: the first answers are in, the silent addresses still have their tries to come.
CUT_AFTER = 0.6
ONLINE_AGAIN_WITHIN = 30

HOLD_LOCK = """
import sqlite3, sys, time
connection = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=5)
connection.execute("BEGIN EXCLUSIVE")
print("locked", flush=True)
time.sleep(float(sys.argv[2]))
connection.execute("COMMIT")
"""


def close_alert(s):
    """Closes the error notice through its close button."""
    s.ui.press(s.t("close"))
    s.ui.wait_gone(None, s.t("alert"))


def expect_nothing_stored(s):
    devices, scans = s.query("SELECT COUNT(*) FROM devices")[0][0], s.query("SELECT COUNT(*) FROM scan_history")
    if devices or scans != [(0,)]:
        raise AssertionError(f"a failed scan stored {devices} devices and {scans[0][0]} scans")


def expect_one_scan_stored(s, hosts):
    scans = s.query("SELECT ips FROM scan_history")
    expected = ",".join(ip for ip, _ in hosts)
    if scans != [(expected,)]:
        raise AssertionError(f"the scan history holds {scans}, expected one scan of {expected}")


def scan_database_locked(s):
    start_on_dashboard(s)
    require_dashboard(s)
    hosts = lan_hosts(s)

    with s.step("another program holds the database while the scan ends"):
        locker = subprocess.Popen([sys.executable, "-c", HOLD_LOCK, s.database_path, str(LOCK_SECONDS)],
                                  stdout=subprocess.PIPE, text=True)
        try:
            if locker.stdout.readline().strip() != "locked":
                raise AssertionError("the database could not be locked for the test")
            s.ui.press(s.t("startScanner"))
            s.ui.wait_for_text(s.t("scanNotStored", count=len(hosts)), timeout=SCAN_WITHIN)
            # Every device found stays listed, not only the first one.
            for ip, _ in hosts:
                device_card(s, ip)
        finally:
            locker.wait(timeout=LOCK_SECONDS + 10)

    with s.step("nothing stored"):
        expect_nothing_stored(s)
        close_alert(s)

    with s.step("the next scan is stored"):
        scan_network(s)
        expect_one_scan_stored(s, hosts)

    with s.step("closed"):
        s.close()


def _ip(s, *args):
    subprocess.run(["ip", "-n", s.facts["PC_NS"], *args], check=True, capture_output=True, timeout=30)


def scan_link_lost(s):
    start_on_dashboard(s)
    require_dashboard(s)
    hosts = lan_hosts(s)

    with s.step("the link goes down in the middle of the sweep"):
        s.ui.press(s.t("startScanner"))
        time.sleep(CUT_AFTER)
        _ip(s, "link", "set", "c0", "down")
        s.ui.wait_for_text(s.t("scanNothingFound"), timeout=SCAN_WITHIN)

    with s.step("nothing stored"):
        expect_nothing_stored(s)
        close_alert(s)

    with s.step("the link back, the next scan is stored"):
        _ip(s, "link", "set", "c0", "up")
        _ip(s, "route", "replace", "default", "via", s.facts["GATEWAY_IP"], "dev", "c0")
        s.ui.wait_for(PUSH_BUTTON, s.t("startScanner"), timeout=ONLINE_AGAIN_WITHIN)
        scan_network(s)
        expect_one_scan_stored(s, hosts)

    with s.step("closed"):
        s.close()
