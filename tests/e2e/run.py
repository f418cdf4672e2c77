#!/usr/bin/python3
"""End-to-end run of one scenario: the built program driven through its accessibility tree on a
test LAN of its own (CTest runs one of these per scenario).

  run.py --program build/lanorix --build-config build/generated/build_config.h --shots DIR SCENARIO

Needs root (network namespaces); as a normal user it skips (exit code 77) and says why."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

SKIP = 77
SCENARIO_TIMEOUT = 240
TOOLS = ("Xvfb", "dbus-daemon", "dbus-send", "gnome-keyring-daemon", "nginx", "openssl", "ip", "tc", "pdftotext")
MODULES = ("pyatspi", "dbusmock", "dbus", "Xlib")


def missing_dependencies():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not os.access("/usr/libexec/at-spi-bus-launcher", os.X_OK):
        missing.append("at-spi-bus-launcher")
    probe = subprocess.run(
        ["/usr/bin/python3", "-c", f"import {', '.join(MODULES)}"], capture_output=True, text=True, timeout=60
    )
    if probe.returncode != 0:
        missing.append(probe.stderr.strip().splitlines()[-1])
    return missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--build-config", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("scenario")
    args = parser.parse_args()

    if os.geteuid() != 0:
        print("e2e: skipped: the end-to-end suite builds network namespaces and needs root "
              "(run 'sudo make test')", flush=True)
        return SKIP
    missing = missing_dependencies()
    if missing:
        print(f"e2e: missing {', '.join(missing)}; run scripts/install-deps", file=sys.stderr, flush=True)
        return 1

    from harness.build_config import BuildConfig
    from harness.lan import NAMED_SCENARIOS, TestLan
    from harness import processes as procs

    procs.become_subreaper()
    config = BuildConfig(args.build_config)
    shots = os.path.abspath(args.shots)
    scenario_dir = os.path.join(shots, args.scenario)
    shutil.rmtree(scenario_dir, ignore_errors=True)
    os.makedirs(os.path.join(scenario_dir, "logs"))
    work = tempfile.mkdtemp(prefix="lanorix-e2e-")
    processes = procs.Processes(os.path.join(scenario_dir, "logs"))
    lan = TestLan(f"e2e{os.getpid()}", os.path.join(SOURCE, "scripts"), config, work, processes, os.getpid(),
                  names=args.scenario in NAMED_SCENARIOS)
    status = 1
    try:
        facts = lan.up()
        facts_path = os.path.join(work, "facts.json")
        with open(facts_path, "w") as out:
            json.dump(facts, out)
        driver = subprocess.run(
            ["ip", "netns", "exec", facts["PC_NS"], os.path.join(SOURCE, "scripts", "with-keyring"),
             "/usr/bin/python3", os.path.join(HERE, "harness", "driver.py"),
             "--scenario", args.scenario, "--program", os.path.abspath(args.program), "--shots", shots,
             "--facts", facts_path, "--build-config", os.path.abspath(args.build_config),
             "--translations", os.path.join(SOURCE, "assets", "i18n")],
            timeout=SCENARIO_TIMEOUT,
        )
        status = driver.returncode
        stray = lan.stray_packets() - lan.stray_baseline
        if stray:
            print(f"e2e: {stray} packet(s) went to addresses outside the test LAN", file=sys.stderr, flush=True)
            status = status or 1
    except subprocess.TimeoutExpired:
        print(f"e2e: the scenario did not end within {SCENARIO_TIMEOUT} s", file=sys.stderr, flush=True)
    finally:
        processes.stop_all()
        lan.down()
        # Anything still running was started by this run (daemons end up here as its subreaper).
        procs.reap_children()
        left = [pid for pid in procs.descendants(os.getpid()) if procs.is_alive(pid)]
        if left:
            names = sorted({procs.process_name(pid) for pid in left})
            print(f"e2e: ending what was still running: {', '.join(names)}", flush=True)
            procs.end_pids(left)
        for name in ("lan-services.log",):
            if os.path.exists(os.path.join(work, name)):
                shutil.copy(os.path.join(work, name), os.path.join(scenario_dir, "logs", name))
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
