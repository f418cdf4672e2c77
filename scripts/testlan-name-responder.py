#!/usr/bin/env python3
"""Answers the questions a scanner asks to learn devices' names, for hosts of the test LAN
(scripts/testlan starts it inside the LAN namespace with --responder): NetBIOS node status on UDP
137, SSDP searches on 239.255.255.250:1900 with the device description served over HTTP, and
multicast DNS reverse look-ups on 224.0.0.251:5353. Each host answers only on its own address and
interface. Some answer with malformed or hostile bytes on purpose ("junk"), to show that such
answers change nothing.

usage: testlan-name-responder.py PLAN.json BASE LOG

PLAN maps host numbers to what they answer:
  {"30": {"netbios": {"names": [["DESKTOP-7Q2K", 0, false], ["WORKGROUP", 0, true]]}},
   "40": {"ssdp": {"targets": ["upnp:rootdevice", "urn:...:MediaRenderer:1"], "description": "<root>..."}},
   "70": {"netbios": {"junk": true}, "mdns": {"junk": true},
          "ssdp": {"location": "http://198.18.0.40:49152/description.xml"}},
   "71": {"ssdp": {"redirect": "http://198.18.0.40:49152/description.xml"}},
   "72": {"ssdp": {"description_size": 1048576}},
   "80": {"mdns": {"name": "printer"}}}
"ssdp" hosts serve their description at http://ADDRESS:49152/description.xml; LOG gets one line per
HTTP request: "HOST_ADDRESS PATH CLIENT_ADDRESS". Prints "answering" on stderr once ready; runs until
SIGTERM.
"""

import json
import os
import select
import signal
import socket
import struct
import sys

HTTP_PORT = 49152
IP_MULTICAST_ALL = 49


def interface_of(address):
    """The macvlan holding the host's address: mN for host N."""
    return "m" + address.rsplit(".", 1)[1]


def udp_socket(bind_address, port, reuse=False):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    if reuse:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    s.bind((bind_address, port))
    return s


def group_socket(group, port, address):
    """Receives the group's datagrams that arrive on the host's own interface only."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    s.setsockopt(socket.IPPROTO_IP, IP_MULTICAST_ALL, 0)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BINDTODEVICE, interface_of(address).encode())
    s.bind((group, port))
    membership = socket.inet_aton(group) + socket.inet_aton(address)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
    return s


# --- NetBIOS ------------------------------------------------------------------------------------
def netbios_status(transaction, names, flags=0x8400, rtype=0x21, count=None):
    body = bytes([len(names) if count is None else count])
    for name, suffix, group in names:
        raw = name.encode("latin-1")[:15].ljust(15, b" ")
        body += raw + bytes([suffix]) + struct.pack(">H", 0x8400 if group else 0x0400)
    body += b"\0" * 46  # statistics
    encoded = b"\x20" + b"CK" + b"AA" * 15 + b"\0"
    return (struct.pack(">HHHHHH", transaction, flags, 0, 1, 0, 0) + encoded +
            struct.pack(">HHIH", rtype, 1, 0, len(body)) + body)


def netbios_answers(plan, query):
    if len(query) < 12:
        return []
    transaction = struct.unpack(">H", query[:2])[0]
    if plan.get("junk"):
        spoof = [["SPOOFED", 0, False]]
        return [
            b"\x81\x00\x84",  # cut short
            netbios_status(transaction ^ 0x5555, spoof),  # another transaction
            netbios_status(transaction, spoof, count=60),  # more names than bytes
            netbios_status(transaction, spoof, flags=0x8403),  # an error answer
            netbios_status(transaction, spoof, rtype=0x20),  # not a node status
        ]
    return [netbios_status(transaction, plan["names"])]


# --- multicast DNS ------------------------------------------------------------------------------
def dns_name(labels):
    out = b""
    for label in labels:
        raw = label.encode() if isinstance(label, str) else label
        out += bytes([len(raw)]) + raw
    return out + b"\0"


def reverse_labels(address):
    return list(reversed(address.split("."))) + ["in-addr", "arpa"]


def mdns_answers(plan, query, address):
    if len(query) < 12:
        return []
    qid = struct.unpack(">H", query[:2])[0]
    if plan.get("junk"):
        header = struct.pack(">HHHHHH", qid, 0x8400, 0, 1, 0, 0)
        owner = dns_name(reverse_labels(address))
        ptr = struct.pack(">HHIH", 12, 1, 120, 0)
        return [
            header[:8],  # cut short
            header + b"\xc0\x0c" + struct.pack(">HHIH", 12, 1, 120, 2) + b"\xc0\x0c",  # a pointer to itself
            header + owner + struct.pack(">HHIH", 12, 1, 120, 67) + b"\x40" + b"x" * 64 + b"\x00\x00",  # label of 64
            struct.pack(">HHHHHH", qid, 0x0000, 0, 1, 0, 0) + owner + ptr[:-2] +
            struct.pack(">H", 15) + dns_name(["spoofed", "local"]),  # a query, not an answer
            header + owner + ptr[:-2] + struct.pack(">H", 200) + dns_name(["spoofed", "local"]),  # overruns
        ]
    wanted = dns_name(reverse_labels(address)).lower()
    if wanted not in query.lower():
        return []
    target = dns_name([plan["name"], "local"])
    return [struct.pack(">HHHHHH", qid, 0x8400, 0, 1, 0, 0) + dns_name(reverse_labels(address)) +
            struct.pack(">HHIH", 12, 0x8001, 120, len(target)) + target]


# --- SSDP and HTTP ------------------------------------------------------------------------------
def ssdp_answers(plan, address):
    own = f"http://{address}:{HTTP_PORT}/description.xml"
    answers = []
    locations = [plan["location"]] if "location" in plan else [own]
    if "location" in plan:  # junk: nothing here may be fetched
        locations += [f"https://{address}:{HTTP_PORT}/description.xml",
                      f"http://user@{address}:{HTTP_PORT}/description.xml"]
        answers.append(b"HTTP/1.1 404 Not Found\r\nLOCATION: " + own.encode() + b"\r\nST: upnp:rootdevice\r\n\r\n")
    for target in plan.get("targets", ["upnp:rootdevice"]):
        for location in locations:
            answers.append(("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n"
                            f"LOCATION: {location}\r\nSERVER: Linux/6 UPnP/1.1 testlan/1\r\n"
                            f"ST: {target}\r\nUSN: uuid:host-{address}::{target}\r\n\r\n").encode())
    return answers


def http_reply(plan):
    if "redirect" in plan:
        return (f"HTTP/1.1 302 Found\r\nLocation: {plan['redirect']}\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n").encode()
    if "description_size" in plan:
        head = b'<?xml version="1.0"?><root xmlns="urn:schemas-upnp-org:device-1-0"><device><!--'
        tail = b"--><friendlyName>Too big</friendlyName></device></root>"
        body = head + b"x" * (plan["description_size"] - len(head) - len(tail)) + tail
    else:
        body = plan["description"].encode()
    return (b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
            str(len(body)).encode() + b"\r\n\r\n" + body)


def main():
    plan_path, base, log_path = sys.argv[1:4]
    with open(plan_path) as f:
        plan = json.load(f)
    log = open(log_path, "a", buffering=1)
    handlers = {}  # socket -> function(socket)
    clients = {}  # accepted HTTP connection -> (host address, host plan, bytes so far)

    def on_netbios(s, host_plan):
        data, peer = s.recvfrom(2048)
        for answer in netbios_answers(host_plan, data):
            s.sendto(answer, peer)

    def on_mdns(s, sender, host_plan, address):
        data, peer = s.recvfrom(9000)
        if peer[0] == address:
            return
        for answer in mdns_answers(host_plan, data, address):
            sender.sendto(answer, peer)

    def on_ssdp(s, sender, host_plan, address):
        data, peer = s.recvfrom(4096)
        if not data.startswith(b"M-SEARCH"):
            return
        for answer in ssdp_answers(host_plan, address):
            sender.sendto(answer, peer)

    def on_accept(s, host_plan, address):
        connection, _ = s.accept()
        connection.setblocking(False)
        clients[connection] = (address, host_plan, b"")
        handlers[connection] = on_client

    def on_client(connection):
        address, host_plan, so_far = clients[connection]
        try:
            chunk = connection.recv(4096)
        except OSError:
            chunk = b""
        so_far += chunk
        if chunk and b"\r\n\r\n" not in so_far and len(so_far) < 65536:
            clients[connection] = (address, host_plan, so_far)
            return
        if chunk:
            parts = so_far.split(b" ", 2)
            path = parts[1].decode("latin-1") if len(parts) > 1 else "?"
            peer = connection.getpeername()[0]
            log.write(f"{address} {path} {peer}\n")
            connection.setblocking(True)
            connection.settimeout(5)
            try:
                connection.sendall(http_reply(host_plan))
            except OSError:
                pass
        del clients[connection]
        del handlers[connection]
        connection.close()

    for number, host in plan.items():
        address = f"{base}.{int(number)}"
        if "netbios" in host:
            s = udp_socket(address, 137)
            handlers[s] = lambda s, h=host["netbios"]: on_netbios(s, h)
        if "mdns" in host:
            s = group_socket("224.0.0.251", 5353, address)
            sender = udp_socket(address, 5353, reuse=True)
            handlers[s] = lambda s, o=sender, h=host["mdns"], a=address: on_mdns(s, o, h, a)
        if "ssdp" in host:
            s = group_socket("239.255.255.250", 1900, address)
            sender = udp_socket(address, 0)
            handlers[s] = lambda s, o=sender, h=host["ssdp"], a=address: on_ssdp(s, o, h, a)
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind((address, HTTP_PORT))
            listener.listen(16)
            handlers[listener] = lambda s, h=host["ssdp"], a=address: on_accept(s, h, a)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("answering", file=sys.stderr, flush=True)
    while True:
        ready, _, _ = select.select(list(handlers), [], [])
        for s in ready:
            if s in handlers:
                handlers[s](s)


if __name__ == "__main__":
    main()
