"""Knowing every device: after a scan of a LAN whose devices name themselves (a router with a DNS
name, a printer announced by avahi-daemon, a Windows PC answering NetBIOS, a television with a UPnP
description, a phone known to the router, a device that answers nothing), each card says what a
screen reader reads of it: the picture of its kind, its name, kind, maker, address and hardware
address, and the button that names it. A person then names the television from the keyboard, and
works on the Devices screen: sorts, searches, renames, marks as known and forgets, wide and narrow."""

import time

from common_steps import expect_named_controls, open_view, start_on_dashboard
from dashboard_scenarios import IP_LINE, MAC_LINE, NAME_LINE, device_card, require_dashboard, scan_network
from harness.processes import wait_until
from harness.ui import IMAGE, LABEL, PUSH_BUTTON

# Names arrive within 2 s of the sweep; the notice comes once the devices are stored.
NAMES_WITHIN = 10
ROUTER_LABEL = "Roteador"  # the gateway's kind label is a fixed text
TV_MAC = "20:85:93:B1:23:45"
DOUBLE_CLICK_GAP = 0.8  # seconds: longer than the desktop's double-click time (400 ms)
TABLE = "table"
TEXT = "text"
COLUMN_HEADER = "table column header"


def expected_cards(s):
    """For each address: the picture's name and the lines of its card, in order."""
    base = s.facts["BASE"]
    makers = {
        1: "AVM Audiovisuelles Marketing und Computersysteme GmbH",
        20: "Brother industries, LTD.",
        40: "IOG Products LLC",
        42: "Dell Inc.",
        50: "TELEPLATFORMS",
    }
    named = {
        1: ("fritz.box", "deviceIconRouter"),
        20: ("Impressora da sala", "deviceIconPrinter"),
        40: ("TV da sala", "deviceIconMediaPlayer"),
        42: ("DESKTOP-7Q2K", "deviceIconOtherComputer"),
        60: ("android-3f9c.lan", "deviceIconPhoneOrTablet"),
    }
    # The feed's and the speed test's hosts are named by the PC's own hosts file.
    by_resolver = s.resolver_names()
    cards = {}
    for ip, mac in s.answering_hosts() + [(s.facts["PC_IP"], s.facts["PC_MAC"])]:
        number = int(ip.rsplit(".", 1)[1])
        if ip == s.facts["PC_IP"]:
            name, picture = None, "deviceIconThisComputer"
        else:
            name, picture = named.get(number, (by_resolver.get(ip), "deviceIconOther"))
        lines = [NAME_LINE + name] if name else []
        lines.append(ROUTER_LABEL if number == 1 else s.t(picture))
        lines.append(s.t("deviceMaker", maker=makers[number]) if number in makers else s.t("devicePrivateAddress"))
        lines += [IP_LINE + ip, MAC_LINE + mac]
        cards[ip] = (s.t(picture), lines, name)
    assert f"{base}.50" in cards and f"{base}.60" in cards, "the LAN lacks the named scenario's hosts"
    return cards


def heard(s, card):
    """What a screen reader finds in a card: its picture, its lines, its button and what that names."""
    picture = s.ui.find_within(card, IMAGE)
    button = s.ui.find_within(card, PUSH_BUTTON)
    lines = [node.name for node in s.ui.showing_within(card) if node.getRoleName() == LABEL and node.name]
    return (picture and picture.name, lines, button and button.name, button and button.description)


def device_names(s):
    start_on_dashboard(s)
    require_dashboard(s)

    with s.step("the scan"):
        scan_network(s)

    cards = expected_cards(s)
    with s.step("each card as a screen reader hears it"):
        for ip, (picture, lines, name) in cards.items():
            card = device_card(s, ip)
            description = f"{name}, {ip}" if name else ip
            want = (picture, lines, s.t("renameDevice"), description)
            wait_until(f"the card of {ip} to read {want}", lambda: heard(s, card) == want, NAMES_WITHIN,
                       detail=lambda: f"it reads {heard(s, card)}")
        expect_named_controls(s)

    tv = f"{s.facts['BASE']}.40"
    with s.step("the television named from the keyboard"):
        card = device_card(s, tv)
        button = s.ui.find_within(card, PUSH_BUTTON, s.t("renameDevice"))
        # A click on the card's text makes the window the one the keyboard types into; then the
        # button takes the focus, as Tab would give it.
        s.desktop.click(*s.ui.centre(s.ui.find_within(card, LABEL, IP_LINE + tv)))

        def button_focused():
            # On a loaded machine the window may become active only after the first request; asking
            # again is what a person pressing Tab once more would do.
            if button.getState().contains(s.ui._pyatspi.STATE_FOCUSED):
                return True
            button.queryComponent().grabFocus()
            return False

        wait_until("the rename button to have the keyboard focus", button_focused, 15, interval=0.5,
                   detail=lambda: f"its states are {button.getState().getStates()}")
        s.desktop.key("Return")
        field = s.ui.wait_for(None, s.t("deviceNameField"))
        wait_until("the name field to have the keyboard focus",
                   lambda: field.getState().contains(s.ui._pyatspi.STATE_FOCUSED), 15)
        s.desktop.type("Quarto TV")
        s.desktop.key("Return")
        s.ui.wait_gone(None, s.t("deviceNameField"))
        card = device_card(s, tv)
        wait_until("the television's card to show its new name first",
                   lambda: heard(s, card)[1][:2] == [NAME_LINE + "Quarto TV", s.t("deviceIconMediaPlayer")], 5,
                   detail=lambda: f"it reads {heard(s, card)}")
        stored = s.query("SELECT mac_address, name FROM device_names")
        if stored != [(TV_MAC, "Quarto TV")]:
            raise AssertionError(f"the owner names stored are {stored}")

    devices_screen(s, tv)

    with s.step("closed"):
        s.close()


def ips_in(s, node, hosts):
    """The addresses of `hosts` that `node` shows, in the order shown."""
    return [text for text in s.ui.texts_within(node) if text in hosts]


def expect_rows(s, table, hosts, want, what):
    wait_until(f"the grid to list {what}", lambda: ips_in(s, table, hosts) == want, 10,
               detail=lambda: f"it lists {ips_in(s, table, hosts)}")


def by_address(ips):
    return sorted(ips, key=lambda ip: tuple(int(part) for part in ip.split(".")))


def select_row(s, table, ip):
    s.desktop.click(*s.ui.centre(s.ui.find_within(table, None, ip)))


def devices_screen(s, tv):
    """Every device the scan saw, on the Devices screen: wide a grid sorted by a click on a column's
    title, narrowed by the search; the television renamed there in the same dialog as on its card,
    marked as known, the printer forgotten after a confirmation; narrow, one card per device."""
    base = s.facts["BASE"]
    printer = f"{base}.20"
    hosts = [ip for ip, _ in s.answering_hosts()] + [s.facts["PC_IP"]]

    with s.step("the devices screen, wide"):
        open_view(s, "sidebarDevices", "devicesTitle")
        table = s.ui.wait_for(TABLE, s.t("devicesTitle"))
        wait_until("the grid to list every device", lambda: sorted(ips_in(s, table, hosts)) == sorted(hosts), 10,
                   detail=lambda: f"it lists {ips_in(s, table, hosts)}")
        s.ui.wait_for_text(s.t("devicesCount", count=len(hosts), online=len(hosts)))
        if "Quarto TV" not in s.ui.texts_within(table):
            raise AssertionError(f"the grid does not name the television: {s.ui.texts_within(table)}")
        expect_named_controls(s)

    with s.step("sorted by address, both ways"):
        sorted_by_address = (by_address(hosts), by_address(hosts)[::-1])
        # By name first, an order that is no order of addresses: each click then shows in the rows.
        s.click(COLUMN_HEADER, s.t("devicesName"))
        wait_until("the grid to be sorted by name", lambda: ips_in(s, table, hosts) not in sorted_by_address, 10,
                   detail=lambda: f"it lists {ips_in(s, table, hosts)}")
        s.click(COLUMN_HEADER, s.t("devicesAddress"))
        wait_until("the grid to be sorted by address", lambda: ips_in(s, table, hosts) in sorted_by_address, 10,
                   detail=lambda: f"it lists {ips_in(s, table, hosts)}")
        first = ips_in(s, table, hosts)
        # A second click within the double-click time would be a double click, which sorts nothing.
        time.sleep(DOUBLE_CLICK_GAP)
        s.click(COLUMN_HEADER, s.t("devicesAddress"))
        expect_rows(s, table, hosts, first[::-1], "the other way round")

    with s.step("searched"):
        search = s.ui.wait_for(TEXT, s.t("devicesSearch"))
        s.desktop.click(*s.ui.centre(search))
        s.desktop.type("Quarto")
        expect_rows(s, table, hosts, [tv], "only the television")
        for _ in "Quarto":
            s.desktop.key("BackSpace")
        wait_until("the grid to list every device again", lambda: len(ips_in(s, table, hosts)) == len(hosts), 10)

    with s.step("the television renamed on the devices screen"):
        select_row(s, table, tv)
        s.ui.press(s.t("devicesRename"))
        field = s.ui.wait_for(TEXT, s.t("deviceNameField"))
        shown = field.queryText().getText(0, -1)
        if shown != "Quarto TV":
            raise AssertionError(f"the name field starts with {shown!r}, expected the name the card gave")
        s.ui.wait_for(PUSH_BUTTON, s.t("deviceNameRemove"))
        wait_until("the name field to have the keyboard focus",
                   lambda: field.getState().contains(s.ui._pyatspi.STATE_FOCUSED), 15)
        s.desktop.type("TV do quarto")
        s.desktop.key("Return")
        s.ui.wait_gone(TEXT, s.t("deviceNameField"))
        wait_until("the grid to show the new name", lambda: "TV do quarto" in s.ui.texts_within(table), 10)
        stored = s.query("SELECT mac_address, name FROM device_names")
        if stored != [(TV_MAC, "TV do quarto")]:
            raise AssertionError(f"the owner names stored are {stored}")

    with s.step("the television marked as known"):
        # The column's title reads "Known" too: one more of it is the television's cell.
        known_before = s.ui.texts_within(table).count(s.t("devicesKnown"))
        select_row(s, table, tv)
        s.ui.press(s.t("devicesMarkKnown"))
        s.ui.wait_for(PUSH_BUTTON, s.t("devicesMarkUnknown"))
        wait_until("the grid to say the television is known",
                   lambda: s.ui.texts_within(table).count(s.t("devicesKnown")) == known_before + 1, 10)
        known = s.query("SELECT COUNT(*) FROM devices WHERE mac_address = ? AND known_at IS NOT NULL", TV_MAC)
        if known != [(1,)]:
            raise AssertionError(f"the television is not stored as known: {known}")

    with s.step("the printer forgotten, after a confirmation"):
        select_row(s, table, printer)
        page_button = s.ui.find(PUSH_BUTTON, s.t("devicesForget"))
        s.ui.activate(page_button)
        s.ui.wait_for_text(s.t("devicesForgetTitle"))
        confirm = wait_until("the confirmation's own Forget button", lambda: next(
            (node for node in s.ui.find_all(PUSH_BUTTON, s.t("devicesForget"))
             if s.ui.centre(node) != s.ui.centre(page_button)), None), 10, detail=s.ui.describe)
        s.ui.activate(confirm)
        remaining = [ip for ip in hosts if ip != printer]
        wait_until("the grid to list every device but the printer",
                   lambda: sorted(ips_in(s, table, hosts)) == sorted(remaining), 10,
                   detail=lambda: f"it lists {ips_in(s, table, hosts)}")
        if s.query("SELECT COUNT(*) FROM devices WHERE ip_address = ?", printer) != [(0,)]:
            raise AssertionError("the printer is still stored")

    with s.step("the devices screen, narrow: one card per device"):
        s.resize(880)
        s.ui.wait_gone(TABLE, s.t("devicesTitle"))
        # The card, and in it (perhaps scrolled below the edge) the buttons that act on the television.
        card = s.ui.wait_for(None, "TV do quarto")
        wait_until("the television's card to offer its actions", lambda: s.ui.find_within(
            card, PUSH_BUTTON, s.t("devicesMarkUnknown")) is not None, 10, detail=lambda: s.ui.texts_within(card))
        expect_named_controls(s)
        s.resize(1280)
