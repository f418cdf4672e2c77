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
LINK_RATE_MBIT = 50
SERVICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "services.py")


def _ip(*args, namespace=None):
    argv = ["ip"] + (["-n", namespace] if namespace else []) + list(args)
    return subprocess.run(argv, check=True, capture_output=True, text=True, timeout=30).stdout


class TestLan:
    def __init__(self, name, scripts_dir, config, work_dir, processes, owner_pid):
        self.name = name
        self.testlan = os.path.join(scripts_dir, "testlan")
        self.config = config
        self.work_dir = work_dir
        self.processes = processes
        self.owner_pid = owner_pid
        self.facts = {}
        self._up = False

    # Where each outside service lives on the LAN.
    def address(self, host_number):
        return f"{BASE}.{host_number}"

    @property
    def answering_hosts(self):
        return sorted({GATEWAY, FEED_HOST, SPEEDTEST_HOST, *OTHER_HOSTS})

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
                names[host] = self.address(GATEWAY)
        hosts_file = os.path.join(self.work_dir, "hosts")
        with open(hosts_file, "w") as out:
            out.write("127.0.0.1\tlocalhost\n")
            for host, address in names.items():
                out.write(f"{address}\t{host}\n")

        others = ",".join(str(n) for n in self.answering_hosts if n != SPEEDTEST_HOST)
        self._up = True
        output = subprocess.run(
            [self.testlan, "up", self.name, "--hosts", others, "--http", str(SPEEDTEST_HOST),
             "--rate", f"{LINK_RATE_MBIT}mbit", "--hosts-file", hosts_file, "--owner", str(self.owner_pid)],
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

        latency_address = config.latency_host if is_ip_literal(config.latency_host) else gateway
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
            GATEWAY_MAC=f"02:18:00:00:00:{GATEWAY:02X}",
            ANSWERING_HOSTS=",".join(str(n) for n in self.answering_hosts),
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
