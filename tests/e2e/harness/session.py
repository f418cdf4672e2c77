"""One scenario's world on the PC, and what a scenario does with it: start the program, find and press
its controls, take a screenshot of each step, read what it stored, and close it again.

Runs inside the PC's namespace, inside scripts/with-keyring (a private session bus with an unlocked
keyring, and a fresh HOME that is removed afterwards)."""

import contextlib
import json
import os
import re
import sqlite3
import sys

from .desktop import Desktop
from .network_manager import NetworkManagerMock
from .processes import Processes, wait_until
from .release_feed import write_release_feed
from .ui import Ui

PROGRAM_START_TIMEOUT = 30
PROGRAM_EXIT_TIMEOUT = 10
SERVICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "services.py")


class ScenarioSkipped(Exception):
    """The scenario cannot run against this program yet; the message says why."""


class Session:
    def __init__(self, scenario, program, shots_dir, facts, translations_dir, config):
        self.scenario = scenario
        self.program_path = program
        self.facts = facts
        self.config = config
        self.translations_dir = translations_dir
        # The program starts in Portuguese: the base language, and the fallback for the C locale.
        self.language = "pt"
        self.shots_dir = os.path.join(shots_dir, scenario)
        self.log_dir = os.path.join(self.shots_dir, "logs")
        os.makedirs(self.log_dir, exist_ok=True)
        self.home = os.environ["HOME"]
        self.documents = os.path.join(self.home, "Documents")
        self.downloads = os.path.join(self.home, "Downloads")
        for folder in (self.documents, self.downloads):
            os.makedirs(folder, exist_ok=True)
        self.processes = Processes(self.log_dir)
        self.program = None
        self.ui = None
        self.window = None
        self._step = 0
        self._starts = 0
        self._catalogues = {}

    # --- the world -------------------------------------------------------------------------------
    def __enter__(self):
        try:
            self.desktop = Desktop(self.processes)
            self.network = NetworkManagerMock(self.processes, self.log_dir, {
                "interface": "c0",
                "ssid": "Lanorix Test LAN",
                "bssid": "02:18:00:00:00:fe",
                "address": self.facts["PC_IP"],
                "prefix": 24,
                "gateway": self.facts["GATEWAY_IP"],
            })
            # The local back-end device service, idle: it knows no devices.
            self.backend_log = os.path.join(self.log_dir, "backend-requests.log")
            self.processes.start_until_ready(
                "backend",
                [sys.executable, SERVICES, "--log", self.backend_log, "--backend",
                 f"{self.config.backend_host}:{self.config.backend_port}", "--backend-path", self.config.backend_path],
                "the local back-end to listen on loopback",
            )
        except BaseException:
            self.processes.stop_all()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if self.program is not None and self.program.poll() is None:
            if kind is not None:
                self.screenshot("failed")
            self.processes.stop(self.program)
        self.processes.stop_all()
        return False

    def t(self, key, **values):
        """The text a person sees for a translation key in `self.language`, placeholders filled."""
        if self.language not in self._catalogues:
            with open(os.path.join(self.translations_dir, f"{self.language}.json"), encoding="utf-8") as catalogue:
                self._catalogues[self.language] = json.load(catalogue)
        text = self._catalogues[self.language][key]
        for name, value in values.items():
            text = text.replace("{" + name + "}", str(value))
        return text

    # --- the program -----------------------------------------------------------------------------
    def start(self):
        """Starts the program as a desktop starts it, and waits until its window shows on the
        accessibility bus."""
        self._starts += 1
        env = dict(os.environ)
        env.update(
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_ACCESSIBILITY="1",
            DBUS_SYSTEM_BUS_ADDRESS=self.network.address,
            LANG="C.UTF-8",
        )
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR"):
            env.pop(name, None)
        self.program = self.processes.start(f"lanorix-{self._starts}", [self.program_path], env=env, cwd=self.home)
        self.window = self.desktop.main_window(self.program.pid)
        self.ui = Ui(self.program.pid, timeout=PROGRAM_START_TIMEOUT)
        return self.program

    def close(self, expect_code=0, within=PROGRAM_EXIT_TIMEOUT):
        """Closes the window as the person would, and checks that the program then ends by itself."""
        self.desktop.close_window(self.window)
        self.wait_for_exit(expect_code, within, "after its window was closed")

    def wait_for_exit(self, expect_code=0, within=PROGRAM_EXIT_TIMEOUT, why=""):
        program = self.program
        wait_until(f"the program to end by itself {why}".strip(), lambda: program.poll() is not None, within)
        if program.returncode != expect_code:
            raise AssertionError(f"the program ended with code {program.returncode}, expected {expect_code}")
        self.processes.stop(program)
        self.program = None

    def program_log(self):
        """What the program wrote to its debug log (standard error) so far."""
        if self.program is None and self._starts == 0:
            return ""
        with open(os.path.join(self.log_dir, f"lanorix-{self._starts}.log"), errors="replace") as log:
            return log.read()

    def wait_for_log(self, text, count=1, timeout=15):
        """Waits until the program's debug log holds `text` at least `count` times."""
        wait_until(f"{count} mention(s) of {text!r} in the program's debug log",
                   lambda: self.program_log().count(text) >= count, timeout,
                   detail=lambda: "log so far: " + self.program_log()[-2000:])

    def click(self, role, name, timeout=15):
        """Clicks the middle of a control with the mouse, once it is on screen (for what offers no
        accessible action of its own, such as an entry of an open drop-down list)."""
        node = self.ui.wait_for(role, name, timeout)
        self.desktop.click(*self.ui.centre(node))
        return node

    def resize(self, width, height=None):
        _, current = self.desktop.window_size(self.window)
        self.desktop.resize_window(self.window, width, height or current)
        wait_until(f"the window to be {width} px wide", lambda: self.desktop.window_size(self.window)[0] == width, 10)

    # --- steps and screenshots -------------------------------------------------------------------
    @contextlib.contextmanager
    def step(self, title):
        """One step a person takes and checks; its screenshot is taken when it ends, pass or fail."""
        print(f"[{self.scenario}] {title}", flush=True)
        try:
            yield
        except ScenarioSkipped:
            self.screenshot(f"{title} skipped")
            raise
        except BaseException:
            self.screenshot(f"{title} FAILED")
            raise
        self.screenshot(title)

    def screenshot(self, title):
        self._step += 1
        name = re.sub(r"[^a-z0-9]+", "-", title.lower()).strip("-")
        path = os.path.join(self.shots_dir, f"{self._step:02d}-{name}.png")
        try:
            self.desktop.screenshot(path)
        except Exception as error:  # a failing screenshot must not hide the real failure
            print(f"[{self.scenario}] no screenshot for {title!r}: {error}", flush=True)
        return path

    # --- the LAN and the services on it ----------------------------------------------------------
    def answering_hosts(self):
        """(address, hardware address) of every host of the LAN that answers, the gateway first."""
        macs = dict(entry.split("=") for entry in self.facts["HOST_MACS"].split(","))
        return [(f"{self.facts['BASE']}.{n}", macs[n]) for n in self.facts["ANSWERING_HOSTS"].split(",")]

    def resolver_names(self):
        """{address: name} of the LAN's hosts that the PC's hosts file names."""
        entries = [entry.split("=", 1) for entry in self.facts["HOST_NAMES"].split(",") if entry]
        return {f"{self.facts['BASE']}.{n}": name for n, name in entries}

    def publish_release(self, version, url="https://example.invalid/download"):
        """Makes the product web site announce `version` as the latest release."""
        write_release_feed(self.facts["FEED_FILE"], version, url)

    def backend_requests(self):
        """The paths the program asked the local back-end for, in order."""
        if not os.path.exists(self.backend_log):
            return []
        with open(self.backend_log) as log:
            return [line.split()[3] for line in log if " backend GET " in line]

    def service_log(self):
        """What the release feed and the latency target saw, one line per request or connect."""
        if not os.path.exists(self.facts["SERVICES_LOG"]):
            return []
        with open(self.facts["SERVICES_LOG"]) as log:
            return log.read().splitlines()

    # --- what is stored --------------------------------------------------------------------------
    @property
    def database_path(self):
        return os.path.join(self.documents, "lanorix.db")

    def query(self, sql, *params):
        """Rows of the program's database, read without changing it."""
        connection = sqlite3.connect(f"file:{self.database_path}?mode=ro", uri=True, timeout=5)
        try:
            return connection.execute(sql, params).fetchall()
        finally:
            connection.close()

    def store(self, sql, *params):
        """Writes to the program's database while the program is closed: records a person made on an
        earlier day, for a scenario that is not about making them."""
        if self.program is not None:
            raise RuntimeError("the database is written only while the program is closed")
        connection = sqlite3.connect(self.database_path, timeout=5)
        try:
            with connection:
                connection.execute(sql, params)
        finally:
            connection.close()
