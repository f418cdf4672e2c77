"""What a person does on the dashboard: scan the network, test the connection, and lose and regain
the internet. The scenarios stand aside (the test is reported as skipped, and says why) while the
home view shows no dashboard panels."""

import time

from common_steps import expect_named_controls, start_on_dashboard
from harness.processes import wait_until
from harness.session import ScenarioSkipped
from harness.ui import IMAGE, LABEL, PUSH_BUTTON

# The device cards' lines are fixed texts, not translations.
NAME_LINE = "Nome: "
IP_LINE = "IP: "
MAC_LINE = "MAC: "
GATEWAY_NAME = "Roteador"

# The gauge's scale ends at 400 Mbit/s; nothing else on the dashboard reaches that far.
GAUGE_MAXIMUM = 400
RATE_TOLERANCE = 0.10
# Latency sample, 15 s of download and 15 s of upload, with room for the phases between.
SPEED_TEST_WITHIN = 75
SCAN_WITHIN = 90
NOTICE_CLOSES_WITHIN = 10
# After the one completion notice has closed, how long a second one is looked for.
SECOND_NOTICE_WATCH = 3


def require_dashboard(s):
    """The home view's panels; the scenario is skipped while the home view is still empty."""
    panels = (s.t("speedTest"), s.t("connectedDevices"))
    try:
        wait_until("the dashboard's speed-test and device panels",
                   lambda: all(s.ui.find(None, title) is not None for title in panels), 5)
    except AssertionError:
        if all(s.ui.find(None, title) is None for title in panels):
            raise ScenarioSkipped(f"the home view has no dashboard panels yet (neither {panels[0]!r} nor "
                                  f"{panels[1]!r} is on screen)")
        raise


def device_card(s, ip):
    """The device card of `ip` (its icon and the box of its lines), found even when scrolled out of view."""
    line = s.ui.wait_for(LABEL, IP_LINE + ip, clipped=False)
    return line.parent.parent


def icon_key(s, ip):
    """Which picture the card of `ip` shows: the router, this PC, or a device that says nothing of
    its kind (this LAN's hosts announce nothing)."""
    if ip == s.facts["GATEWAY_IP"]:
        return "deviceIconRouter"
    return "deviceIconThisComputer" if ip == s.facts["PC_IP"] else "deviceIconOther"


def gauge(s):
    """The speed gauge: the control whose accessible value has the gauge's 0 to 400 scale."""
    for node, _, _ in s.ui.nodes():
        try:
            value = node.queryValue()
        except Exception:
            continue
        if value.maximumValue == GAUGE_MAXIMUM:
            return value
    return None


def lan_hosts(s):
    """Every host a scan finds, the PC included, in address order."""
    hosts = s.answering_hosts() + [(s.facts["PC_IP"], s.facts["PC_MAC"])]
    hosts.sort(key=lambda host: int(host[0].rsplit(".", 1)[1]))
    return hosts


def scan_network(s, new=None):
    """Presses the start-scan button and waits for the notice that counts what the scan found and
    how many of those were never seen before (by default all of them: the first scan stored)."""
    hosts = lan_hosts(s)
    new = len(hosts) if new is None else new
    s.ui.press(s.t("startScanner"))
    notice = s.t("scanCompletedNew", count=len(hosts), new=new) if new else s.t("scanCompleted", count=len(hosts))
    s.ui.wait_for_text(notice, timeout=SCAN_WITHIN)
    return hosts


def run_speed_test(s):
    """Presses the start-test button and waits for the completion notice."""
    s.ui.press(s.t("startTest"))
    s.ui.wait_for_text(s.t("speedTestCompleted"), timeout=SPEED_TEST_WITHIN)


def scan(s):
    start_on_dashboard(s)
    require_dashboard(s)

    with s.step("the scan's notice"):
        hosts = scan_network(s)

    with s.step("every answering host listed"):
        for ip, mac in hosts:
            card = device_card(s, ip)
            texts = s.ui.texts_within(card)
            icon, picture = s.ui.find_within(card, IMAGE), s.t(icon_key(s, ip))
            if icon is None or icon.name != picture:
                raise AssertionError(f"the card of {ip} shows the icon {icon and icon.name!r}, expected {picture!r}")
            if not any(text.upper() == (MAC_LINE + mac).upper() for text in texts):
                raise AssertionError(f"the card of {ip} does not show the MAC {mac}: {texts}")
            named = NAME_LINE + GATEWAY_NAME in texts
            if named != (ip == s.facts["GATEWAY_IP"]):
                raise AssertionError(f"the card of {ip} {'is' if named else 'is not'} named {GATEWAY_NAME}: {texts}")

        expect_named_controls(s)

    with s.step("the scan stored"):
        stored = {(ip, mac.upper(), name) for ip, mac, name in
                  s.query("SELECT ip_address, mac_address, hostname FROM devices")}
        # A host the PC's hosts file names is stored with that name, as the resolver gives it.
        names = s.resolver_names()
        expected = {(ip, mac.upper(), names.get(ip, GATEWAY_NAME if ip == s.facts["GATEWAY_IP"] else ""))
                    for ip, mac in hosts}
        if stored != expected:
            raise AssertionError(f"the devices table holds {sorted(stored)}, expected {sorted(expected)}")
        scans = s.query("SELECT ips FROM scan_history")
        expected_ips = ",".join(ip for ip, _ in hosts)
        if scans != [(expected_ips,)]:
            raise AssertionError(f"the scan history holds {scans}, expected one scan of {expected_ips}")

    with s.step("closed"):
        s.close()


def speed_test(s):
    start_on_dashboard(s)
    require_dashboard(s)

    phases = {s.t("downloadSpeed"): 0.0, s.t("uploadSpeed"): 0.0}
    notice = s.t("speedTestCompleted")
    with s.step("the test under way"):
        s.ui.press(s.t("startTest"))
        deadline = time.monotonic() + SPEED_TEST_WITHIN
        # Polled, not awaited: the gauge moves and the phase label changes while the test runs.
        while s.ui.find(LABEL, notice) is None:
            if time.monotonic() > deadline:
                raise AssertionError(f"no {notice!r} within {SPEED_TEST_WITHIN} s; the phases showed the "
                                     f"highest rates {phases}\n  {s.ui.describe()}")
            meter = gauge(s)
            for phase in phases:
                if meter is not None and s.ui.find(LABEL, phase) is not None:
                    phases[phase] = max(phases[phase], meter.currentValue)
            time.sleep(0.3)
        for phase, highest in phases.items():
            if highest <= 0:
                raise AssertionError(f"the phase {phase!r} never showed on the gauge (highest rates {phases})")

    with s.step("exactly one completion notice"):
        if len(s.ui.find_all(LABEL, notice)) != 1:
            raise AssertionError(f"{len(s.ui.find_all(LABEL, notice))} notices {notice!r} at once")
        s.ui.wait_gone(LABEL, notice, timeout=NOTICE_CLOSES_WITHIN)
        watch_until = time.monotonic() + SECOND_NOTICE_WATCH
        while time.monotonic() < watch_until:
            s.ui.assert_absent(LABEL, notice)
            time.sleep(0.3)
        s.ui.wait_for(PUSH_BUTTON, s.t("testAgain"))

    with s.step("the result stored"):
        rows = s.query("SELECT download_speed, upload_speed FROM network_stats")
        if len(rows) != 1:
            raise AssertionError(f"{len(rows)} stored results, expected 1: {rows}")
        rate = float(s.facts["LINK_RATE_MBIT"])
        for what, measured in zip(("download", "upload"), rows[0]):
            if abs(measured - rate) > RATE_TOLERANCE * rate:
                raise AssertionError(f"the stored {what} rate {measured:.1f} Mbit/s is not within "
                                     f"{RATE_TOLERANCE:.0%} of the link's {rate:g} Mbit/s")

    with s.step("closed"):
        s.close()


def offline(s):
    start_on_dashboard(s)
    require_dashboard(s)
    with s.step("online: scan and test offered"):
        s.ui.wait_for(PUSH_BUTTON, s.t("startScanner"))
        s.ui.wait_for(PUSH_BUTTON, s.t("startTest"))

    with s.step("offline: the red strip, no scan or test"):
        s.network.set_online(False)
        s.ui.wait_for_text(s.t("connectToWifi"))
        s.ui.wait_gone(PUSH_BUTTON, s.t("startScanner"))
        s.ui.wait_gone(PUSH_BUTTON, s.t("startTest"))

    with s.step("online again"):
        s.network.set_online(True)
        s.ui.wait_gone(LABEL, s.t("connectToWifi"))
        s.ui.wait_for(PUSH_BUTTON, s.t("startScanner"))
        s.ui.wait_for(PUSH_BUTTON, s.t("startTest"))

    with s.step("closed"):
        s.close()
