"""The network targets the program was built with, read from the header the build generated, so the
suite meets exactly the program that `make test` builds."""

import ipaddress
import re
from urllib.parse import urlsplit

_SETTING = re.compile(r'inline constexpr (?:const char \*|int )(\w+) = "?([^";]*)"?;')


class BuildConfig:
    def __init__(self, header_path):
        with open(header_path, encoding="utf-8") as header:
            self.values = dict(_SETTING.findall(header.read()))
        missing = [name for name in self._NEEDED if name not in self.values]
        if missing:
            raise ValueError(f"{header_path} lacks the build settings {', '.join(missing)}")
        feed = urlsplit(self.values["releaseFeedUrl"])
        self.app_version = self.values["appVersion"]
        self.feed_host = feed.hostname
        self.feed_port = feed.port or (443 if feed.scheme == "https" else 80)
        self.feed_path = feed.path or "/"
        self.feed_scheme = feed.scheme
        self.latency_host = self.values["latencyHost"]
        self.latency_port = int(self.values["latencyPort"])
        self.speedtest_host = self.values["speedTestHost"]
        self.speedtest_port = int(self.values["speedTestPort"])
        self.probe_host = self.values["connectivityProbeHost"]
        self.backend_host = self.values["backendHost"]
        self.backend_port = int(self.values["backendPort"])
        self.backend_path = self.values["backendDevicesPath"]

    _NEEDED = (
        "appVersion",
        "releaseFeedUrl",
        "latencyHost",
        "latencyPort",
        "speedTestHost",
        "speedTestPort",
        "connectivityProbeHost",
        "backendHost",
        "backendPort",
        "backendDevicesPath",
    )


def is_ip_literal(host):
    try:
        ipaddress.ip_address(host)
        return True
    except ValueError:
        return False
