"""Runs one scenario on the PC: inside the PC's namespace and a private keyring session (run.py starts
this through `ip netns exec` and scripts/with-keyring). Exit code 0 when the scenario passed."""

import argparse
import json
import os
import sys
import traceback

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from harness.build_config import BuildConfig  # noqa: E402
from harness.session import ScenarioSkipped, Session  # noqa: E402
import scenarios  # noqa: E402

SKIP = 77  # what CTest counts as a skipped test


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("--build-config", required=True)
    parser.add_argument("--translations", required=True)
    args = parser.parse_args()

    with open(args.facts) as facts_file:
        facts = json.load(facts_file)
    scenario = scenarios.ALL[args.scenario]
    session = Session(args.scenario, args.program, args.shots, facts, args.translations,
                      BuildConfig(args.build_config))
    try:
        with session:
            scenario(session)
    except ScenarioSkipped as reason:
        print(f"[{args.scenario}] skipped: {reason}", flush=True)
        return SKIP
    except BaseException as failure:
        if isinstance(failure, AssertionError):
            print(f"[{args.scenario}] FAILED: {failure}", file=sys.stderr, flush=True)
        else:
            traceback.print_exc()
        log = session.program_log()
        if log:
            print(f"[{args.scenario}] the program's debug log ends with:\n{log[-3000:]}", file=sys.stderr, flush=True)
        print(f"[{args.scenario}] screenshots and logs: {session.shots_dir}", file=sys.stderr, flush=True)
        return 1
    print(f"[{args.scenario}] passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
