"""The release feed the local product web site serves (its format is the program's to read)."""

import json


def write_release_feed(path, version, url="https://example.invalid/download"):
    """Announces `version` as the latest release, downloadable at `url`."""
    feed = {
        "latest": {"version": version, "build_number": 1, "release_notes": {}, "force_update": False,
                   "url": url, "release_date": "2025-01-01"},
        "history": [],
    }
    with open(path, "w") as out:
        json.dump(feed, out)
