"""The test LAN of one scenario, built from the host's side (root): the PC and its hosts in two
network namespaces of their own (scripts/testlan), every outside service the program meets made
local, and a check that the two namespaces form a closed world with no way to this machine's own
interfaces."""

import json
import os
import shutil
import subprocess
import sys

from .build_config import is_ip_literal
from .release_feed import write_release_feed
from .tls import make_certificates

BASE = "198.18.0"
GATEWAY = 1  # the router; it also holds the outside addresses the program reaches by number
FEED_HOST = 5  # the product web site with its release feed
SPEEDTEST_HOST = 30  # nginx behind the shaped link
OTHER_HOSTS = (20, 42)  # plain answering devices
# Where outside names the program resolves point (the connectivity probe's, the latency target's
# when named): an address the gateway holds outside the swept /24, so that no device of the LAN
# takes an outside service's name in the PC's hosts file (the program shows reverse names).
OUTSIDE_NAMED = "198.18.1.1"
# Scenarios whose LAN also names its devices: dnsmasq on the gateway answers reverse look-ups,
# avahi-daemon announces a printer on host 20, our responders answer NetBIOS on 42 and SSDP/UPnP on
# 40; hosts carry real makers' hardware addresses (MA-L, MA-M, MA-S) or a private one.
NAMED_SCENARIOS = ("device_names",)
NAMED_HOSTS = (40, 50, 60)  # a television, a device that answers nothing, a phone
HOST_MACS = {1: "3C:A6:2F:11:22:33", 20: "00:80:77:01:02:03", 42: "14:FE:B5:0A:0B:0C", 40: "20:85:93:B1:23:45",
             50: "70:B3:D5:F2:F1:23", 60: "DA:A1:19:00:00:3C"}
DNS_NAMES = {1: "fritz.box", 60: "android-3f9c.lan"}
PRINTER_SERVICE = ("<?xml version=\"1.0\" standalone='no'?><service-group><name>Impressora da sala</name>"
                   "<service><type>_ipp._tcp</type><port>631</port></service></service-group>")
TV_DESCRIPTION = ("<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
                  "<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
                  "<friendlyName>TV da sala</friendlyName><manufacturer>Samsung Electronics</manufacturer>"
                  "<modelName>QN55Q60</modelName></device></root>")
LINK_RATE_MBIT = 50
SERVICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "services.py")


def _ip(*args, namespace=None):
    argv = ["ip"] + (["-n", namespace] if namespace else []) + list(args)
    return subprocess.run(argv, check=True, capture_output=True, text=True, timeout=30).stdout


class TestLan:
    def __init__(self, name, scripts_dir, config, work_dir, processes, owner_pid, names=False):
        self.name = name
        self.testlan = os.path.join(scripts_dir, "testlan")
        self.config = config
        self.work_dir = work_dir
        self.processes = processes
        self.owner_pid = owner_pid
        self.facts = {}
        self.names = names
        self._up = False

    # Where each outside service lives on the LAN.
    def address(self, host_number):
        return f"{BASE}.{host_number}"

    @property
    def answering_hosts(self):
        return sorted({GATEWAY, FEED_HOST, SPEEDTEST_HOST, *OTHER_HOSTS, *(NAMED_HOSTS if self.names else ())})

    def _naming_options(self):
        """The testlan options that make the LAN name its devices."""
        with open(os.path.join(self.work_dir, "dns-hosts"), "w") as out:
            for number, name in DNS_NAMES.items():
                out.write(f"{self.address(number)} {name}\n")
        services = os.path.join(self.work_dir, "avahi-services")
        os.makedirs(services)
        with open(os.path.join(services, "printer.service"), "w") as out:
            out.write(PRINTER_SERVICE)
        responder = {
            "42": {"netbios": {"names": [["DESKTOP-7Q2K", 0, False], ["WORKGROUP", 0, True]]}},
            "40": {"ssdp": {"targets": ["upnp:rootdevice", "urn:schemas-upnp-org:device:MediaRenderer:1"],
                            "description": TV_DESCRIPTION}},
        }
        with open(os.path.join(self.work_dir, "responder.json"), "w") as out:
            json.dump(responder, out)
        options = ["--dns", f"{GATEWAY}:{os.path.join(self.work_dir, 'dns-hosts')}",
                   "--mdns", f"20:impressora-sala:{services}",
                   "--responder", os.path.join(self.work_dir, "responder.json")]
        for number, mac in HOST_MACS.items():
            options += ["--mac", f"{number}={mac}"]
        return options

    def mac_of(self, number):
        return HOST_MACS[number] if self.names and number in HOST_MACS else f"02:18:00:00:00:{number:02X}"

    def up(self):
        config = self.config
        if config.speedtest_port != 80:
            raise RuntimeError(f"the test LAN serves the speed test on port 80, not {config.speedtest_port}")
        if is_ip_literal(config.speedtest_host):
            raise RuntimeError("the speed-test server must be a host name the test LAN can resolve")
        if config.backend_host not in ("127.0.0.1", "localhost", "::1"):
            raise RuntimeError(f"the back-end is expected on loopback, the build names {config.backend_host}")

        # Names resolve on the PC only, through its own /etc/hosts; numbers live on the gateway.
        names = {config.feed_host: self.address(FEED_HOST), config.speedtest_host: self.address(SPEEDTEST_HOST)}
        held = []
        for host in (config.probe_host, config.latency_host):
            if is_ip_literal(host):
                held.append(host)
            else:
                names[host] = OUTSIDE_NAMED
                if OUTSIDE_NAMED not in held:
                    held.append(OUTSIDE_NAMED)
        self.hosts_file_names = {int(address.rsplit(".", 1)[1]): host for host, address in names.items()
                                 if address.rsplit(".", 1)[0] == BASE}
        hosts_file = os.path.join(self.work_dir, "hosts")
        with open(hosts_file, "w") as out:
            out.write("127.0.0.1\tlocalhost\n")
            for host, address in names.items():
                out.write(f"{address}\t{host}\n")

        others = ",".join(str(n) for n in self.answering_hosts if n != SPEEDTEST_HOST)
        self._up = True
        output = subprocess.run(
            [self.testlan, "up", self.name, "--hosts", others, "--http", str(SPEEDTEST_HOST),
             "--rate", f"{LINK_RATE_MBIT}mbit", "--hosts-file", hosts_file, "--owner", str(self.owner_pid)] +
            (self._naming_options() if self.names else []),
            check=True, capture_output=True, text=True, timeout=60,
        ).stdout
        self.facts = dict(line.split("=", 1) for line in output.split() if "=" in line)
        pc, lan = self.facts["PC_NS"], self.facts["LAN_NS"]

        # A desktop has a default route through its router; here the router is a namespace with no
        # way further, so nothing routed there can leave.
        gateway = self.address(GATEWAY)
        _ip("route", "add", "default", "via", gateway, "dev", "c0", namespace=pc)
        for address in held:
            _ip("addr", "add", f"{address}/32", "dev", f"m{GATEWAY}", namespace=lan)
            _ip("rule", "add", "from", address, "table", str(1000 + GATEWAY), namespace=lan)
        self.assert_sealed()

        latency_address = config.latency_host if is_ip_literal(config.latency_host) else OUTSIDE_NAMED
        certificates = make_certificates(self.work_dir, config.feed_host)
        self._trust_on_pc(certificates["ca"])
        feed_file = os.path.join(self.work_dir, "releases.json")
        write_release_feed(feed_file, config.app_version)
        services_log = os.path.join(self.work_dir, "lan-services.log")
        self.processes.start_until_ready(
            "lan-services",
            ["ip", "netns", "exec", lan, sys.executable, SERVICES, "--log", services_log,
             "--feed", f"{self.address(FEED_HOST)}:{config.feed_port}", "--cert", certificates["cert"],
             "--key", certificates["key"], "--feed-file", feed_file, "--feed-path", config.feed_path,
             "--latency", f"{latency_address}:{config.latency_port}"],
            "the release feed and the latency target to listen on the LAN",
        )
        self.stray_baseline = self.stray_packets()
        self.facts.update(
            GATEWAY_IP=gateway,
            GATEWAY_MAC=self.mac_of(GATEWAY),
            ANSWERING_HOSTS=",".join(str(n) for n in self.answering_hosts),
            HOST_MACS=",".join(f"{n}={self.mac_of(n)}" for n in self.answering_hosts),
            # The names the PC's own hosts file gives hosts of the LAN: the system's resolver, and so
            # the program, calls them by these.
            HOST_NAMES=",".join(f"{n}={name}" for n, name in self.hosts_file_names.items()),
            LINK_RATE_MBIT=str(LINK_RATE_MBIT),
            FEED_FILE=feed_file,
            SERVICES_LOG=services_log,
        )
        return self.facts

    def _trust_on_pc(self, authority):
        """The PC trusts this run's authority and nothing else: `ip netns exec` mounts
        /etc/netns/PC/ssl over /etc/ssl for what runs on the PC, so the program's TLS library finds
        only it where it looks up root certificates, and nothing outside the test is affected."""
        ssl_dir = os.path.join("/etc/netns", self.facts["PC_NS"], "ssl")
        certs = os.path.join(ssl_dir, "certs")
        os.makedirs(certs)
        if os.path.exists("/etc/ssl/openssl.cnf"):
            shutil.copy("/etc/ssl/openssl.cnf", ssl_dir)
        os.makedirs(os.path.join(ssl_dir, "private"), mode=0o700)
        digest = subprocess.run(["openssl", "x509", "-hash", "-noout", "-in", authority], check=True,
                                capture_output=True, text=True, timeout=30).stdout.strip()
        shutil.copy(authority, os.path.join(certs, f"{digest}.0"))
        shutil.copy(authority, os.path.join(certs, "ca-certificates.crt"))

    def assert_sealed(self):
        """Fails unless the PC's only way out is its veth to the LAN namespace, and the LAN's links
        hang off the other end of that veth alone: then no packet can reach this machine's own
        interfaces or anything beyond them."""
        pc, lan = self.facts["PC_NS"], self.facts["LAN_NS"]
        allowed = {pc: {"c0": ("veth", lan)}, lan: {"h0": ("veth", pc)}}
        for namespace in (pc, lan):
            known = json.loads(_ip("-j", "netns", "list-id", namespace=namespace) or "[]")
            peers = {str(entry["nsid"]): entry.get("name") for entry in known}
            for link in json.loads(_ip("-j", "-d", "link", "show", namespace=namespace)):
                name, kind = link["ifname"], link.get("linkinfo", {}).get("info_kind")
                if link.get("link_type") == "loopback":
                    continue
                if namespace == lan and kind == "macvlan" and link.get("link") == "h0" and "link_netnsid" not in link:
                    continue  # a host of the LAN
                expected = allowed[namespace].get(name)
                peer = peers.get(str(link.get("link_netnsid")))
                if expected != (kind, peer):
                    raise AssertionError(f"{namespace} has a link {name} ({kind}, peer {peer}) that may lead out")
        for family in ("-4", "-6"):
            for route in json.loads(_ip("-j", family, "route", "show", "table", "all", namespace=pc) or "[]"):
                if route.get("dev") not in ("lo", "c0"):
                    raise AssertionError(f"{pc} routes {route.get('dst')} through {route.get('dev')}")
        forwarding = subprocess.run(["ip", "netns", "exec", lan, "cat", "/proc/sys/net/ipv4/ip_forward"],
                                    check=True, capture_output=True, text=True, timeout=10).stdout.strip()
        if forwarding != "0":
            raise AssertionError(f"{lan} forwards packets; its hosts must be the end of every road")

    def stray_packets(self):
        """Packets that reached the LAN for an address no test host holds (the gateway forwards
        nothing, so the kernel counts and drops them): each one is the program reaching for
        something outside that the suite did not make local."""
        lan = self.facts["LAN_NS"]
        counts = 0
        for path, fields in (("/proc/net/snmp", ("InAddrErrors",)), ("/proc/net/netstat", ("InNoRoutes",))):
            text = subprocess.run(["ip", "netns", "exec", lan, "cat", path], check=True, capture_output=True,
                                  text=True, timeout=10).stdout.splitlines()
            for header, values in zip(text[::2], text[1::2]):
                names, numbers = header.split()[1:], values.split()[1:]
                counts += sum(int(v) for n, v in zip(names, numbers) if n in fields)
        return counts

    def down(self):
        if self._up:
            subprocess.run([self.testlan, "down", self.name], capture_output=True, timeout=60)
            self._up = False
