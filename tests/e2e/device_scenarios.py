"""Knowing every device: after a scan of a LAN whose devices name themselves (a router with a DNS
name, a printer announced by avahi-daemon, a Windows PC answering NetBIOS, a television with a UPnP
description, a phone known to the router, a device that answers nothing), each card says what a
screen reader reads of it: the picture of its kind, its name, kind, maker, address and hardware
address, and the button that names it. A person then names the television from the keyboard."""

from common_steps import expect_named_controls, start_on_dashboard
from dashboard_scenarios import IP_LINE, MAC_LINE, NAME_LINE, device_card, require_dashboard, scan_network
from harness.processes import wait_until
from harness.ui import IMAGE, LABEL, PUSH_BUTTON

# Names arrive within 2 s of the sweep; the notice comes once the devices are stored.
NAMES_WITHIN = 10
ROUTER_LABEL = "Roteador"  # the gateway's kind label is a fixed text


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
        if stored != [("20:85:93:B1:23:45", "Quarto TV")]:
            raise AssertionError(f"the owner names stored are {stored}")

    with s.step("closed"):
        s.close()
