"""What a person does with Lanorix, start to end. Each scenario is one function taking the session
(harness/session.py): it starts the program in a fresh HOME on the test LAN, finds controls by what
they say, and checks what the person sees and what the program stored. Every `with s.step(...)`
block ends with a screenshot. Register a scenario in ALL; CTest runs each as its own test, e2e_NAME."""

import hashlib

from common_steps import SLIDE_TITLES, expect_dashboard, expect_fact, open_view, start_on_dashboard
from dashboard_scenarios import offline, scan, speed_test
from device_scenarios import device_names
from fault_scenarios import scan_database_locked, scan_link_lost
from history_scenarios import history
from monitor_scenarios import tray
from harness.ui import CHECK_BOX, COMBO_BOX, LABEL, LIST_ITEM, PUSH_BUTTON, containing, labelled

# The start-up screens have fixed texts of their own: no translation is loaded yet when they show.
START_FAILED = "Falha ao iniciar o aplicativo."
RETRY = "Tentar novamente"

# How long the program may take to close itself after a reset (it says "in a moment").
RESET_EXIT_WITHIN = 5


def first_start(s):
    s.start()
    for number, title in enumerate(SLIDE_TITLES, start=1):
        with s.step(f"onboarding slide {number}"):
            if number > 1:
                s.ui.wait_gone(LABEL, s.t(SLIDE_TITLES[number - 2]))
            s.ui.wait_for_text(s.t(title))
            if number < len(SLIDE_TITLES):
                s.ui.wait_for(PUSH_BUTTON, s.t("onboardingSkip"))
                s.ui.press(s.t("onboardingNext"))
            else:
                s.ui.assert_absent(PUSH_BUTTON, s.t("onboardingSkip"))
                s.ui.press(s.t("onboardingGetStarted"))

    with s.step("the dashboard"):
        s.ui.wait_gone(LABEL, s.t(SLIDE_TITLES[-1]))
        expect_dashboard(s)
        if s.backend_requests() != [s.config.backend_path]:
            raise AssertionError(f"the local back-end was asked {s.backend_requests()}, expected one device list")

    with s.step("closed"):
        s.close()

    # Seen once is enough: the flag outlives the program, sealed with the key in the keyring.
    s.start()
    with s.step("the next start goes straight to the dashboard"):
        expect_dashboard(s)
        s.ui.assert_absent(LABEL, s.t(SLIDE_TITLES[0]))
        s.close()


def bad_start(s):
    damaged = b"These are notes of mine, not a database.\n" * 64
    with open(s.database_path, "wb") as out:
        out.write(damaged)

    def expect_unchanged():
        with open(s.database_path, "rb") as stored:
            if hashlib.sha256(stored.read()).digest() != hashlib.sha256(damaged).digest():
                raise AssertionError(f"{s.database_path} was changed by the failed start")

    s.start()
    with s.step("the start-up error screen"):
        s.ui.wait_for_text(START_FAILED)
        s.ui.wait_for_text(containing("not a database"))
        s.ui.wait_for(PUSH_BUTTON, RETRY)
        expect_unchanged()

    with s.step("retry fails the same way"):
        s.ui.press(RETRY)
        s.wait_for_log("Bootstrap Error", count=2)
        s.ui.wait_for_text(START_FAILED)
        s.ui.wait_for(PUSH_BUTTON, RETRY)
        expect_unchanged()

    with s.step("closed"):
        s.close()
        expect_unchanged()


def network_details(s):
    start_on_dashboard(s)

    with s.step("the network details of the test LAN"):
        open_view(s, "sidebarMoreInfo", "moreInfoTitle")
        wifi = s.network.wifi
        expect_fact(s, "name", wifi["ssid"])
        expect_fact(s, "bssid", wifi["bssid"])
        expect_fact(s, "ipAddress", s.facts["PC_IP"])
        expect_fact(s, "routerAddress", s.facts["GATEWAY_IP"])

    with s.step("closed"):
        s.close()


def settings(s):
    start_on_dashboard(s)

    with s.step("the settings"):
        open_view(s, "sidebarSettings", "settingsTitle")
        s.ui.wait_for_checked(CHECK_BOX, s.t("darkMode"), False)

    with s.step("the language list open"):
        s.ui.press(labelled(s.t("selectLanguage")), role=COMBO_BOX)
        s.ui.wait_for(LIST_ITEM, s.t("english"))

    with s.step("English chosen"):
        s.click(LIST_ITEM, s.t("english"))
        s.language = "en"
        # The whole window speaks English at once, the sidebar included.
        s.ui.wait_for_text(s.t("settingsTitle"))
        for key in ("sidebarHome", "sidebarHistory", "sidebarMoreInfo", "sidebarSettings"):
            s.ui.wait_for(PUSH_BUTTON, s.t(key))

    with s.step("dark mode on"):
        s.ui.press(s.t("darkMode"), role=CHECK_BOX)
        s.ui.wait_for_checked(CHECK_BOX, s.t("darkMode"), True)

    with s.step("closed"):
        s.close()

    # Records of earlier days, for the reset to wipe.
    day = "2026-01-02T10:00:00"
    s.store("INSERT INTO network_stats (date, download_speed, upload_speed, ping, availability_percent, "
            "total_traffic_mb, created_at) VALUES (?, 48.5, 47.9, 3, 100, 0, ?)", day, day)
    s.store("INSERT INTO scan_history (date, ips) VALUES (?, '198.18.0.1,198.18.0.10')", day)
    s.store("INSERT INTO devices (ip_address, mac_address, manufacturer, hostname, first_seen, last_seen) "
            "VALUES ('198.18.0.1', '02:18:00:00:00:01', '', 'Roteador', ?, ?)", day, day)

    s.start()
    with s.step("the next start keeps English and dark mode"):
        expect_dashboard(s)
        open_view(s, "sidebarSettings", "settingsTitle")
        s.ui.wait_for_checked(CHECK_BOX, s.t("darkMode"), True)

    with s.step("the reset asks first"):
        # The last card of a long page, below the fold of the window.
        s.ui.press(s.t("clearDataAndRestore"), clipped=False)
        s.ui.wait_for_text(s.t("irreversibleAction"))

    with s.step("the reset's notice"):
        s.ui.press(s.t("confirmDelete"))
        s.ui.wait_for_text(s.t("appRestored"))

    with s.step("the program closes itself"):
        s.wait_for_exit(0, RESET_EXIT_WITHIN, "after the reset")

    # The language is the person's choice and outlives the reset; the rest starts over.
    s.start()
    with s.step("the next start shows the introduction again"):
        s.ui.wait_for_text(s.t(SLIDE_TITLES[0]))
        for table in ("network_stats", "scan_history", "devices"):
            left = s.query(f"SELECT COUNT(*) FROM {table}")[0][0]
            if left:
                raise AssertionError(f"the reset left {left} row(s) in {table}")

    with s.step("closed again"):
        s.close()


ALL = {
    "first_start": first_start,
    "bad_start": bad_start,
    "network_details": network_details,
    "settings": settings,
    "scan": scan,
    "speed_test": speed_test,
    "offline": offline,
    "history": history,
    "device_names": device_names,
    "scan_database_locked": scan_database_locked,
    "scan_link_lost": scan_link_lost,
    "tray": tray,
}
