"""The history of what a person measured: a real scan and a real speed test on the test LAN, found
again on the history screen, exported into Downloads as CSV and PDF, and a record deleted through its
card in the narrow layout."""

import glob
import os
import shutil
import subprocess

from common_steps import expect_named_controls, open_view, start_on_dashboard
from dashboard_scenarios import require_dashboard, run_speed_test, scan_network
from harness.processes import wait_until
from harness.ui import LABEL, LIST_ITEM, PUSH_BUTTON

TABLE = "table"
LIST = "list"
# Below the history's wide breakpoint, with the sidebar beside it: the records become cards.
NARROW_WIDTH = 880
EXPORT_WITHIN = 20
# The exports' own column headings: fixed texts, not translations.
SPEED_HEADERS = ("Data", "Ping", "Download", "Upload")
SCAN_HEADERS = ("Data e Hora", "Lista de IPs")


def day_and_time(stored):
    """How the history writes a stored timestamp ("2026-12-17T01:05:33.123456"): "17/12 01:05"."""
    return f"{stored[8:10]}/{stored[5:7]} {stored[11:16]}"


def csv_field(text):
    if any(mark in text for mark in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def csv_document(headers, rows):
    return "\r\n".join(",".join(csv_field(field) for field in line) for line in [headers, *rows]).encode("latin-1")


def speed_rows(s, unit="Mbps"):
    """The stored speed tests as the history shows and exports them, newest first. CSV cells keep
    the " MB" of files written before; everywhere else a speed reads in Mbps."""
    return [(day_and_time(date), f"{ping:.0f}", f"{download:.2f} {unit}", f"{upload:.2f} {unit}")
            for date, ping, download, upload
            in s.query("SELECT date, ping, download_speed, upload_speed FROM network_stats ORDER BY date DESC")]


def scan_rows(s):
    return [(day_and_time(date), ips) for date, ips in s.query("SELECT date, ips FROM scan_history ORDER BY date DESC")]


def section_header(s, title_key):
    """The header of a history section: its title and its export and show / hide buttons."""
    return s.ui.wait_for(LABEL, s.t(title_key)).parent


def export(s, title_key, tip_key, notice_key, extension):
    """Exports one section through its header's button; the file the notice names, once written."""
    header = section_header(s, title_key)
    button = s.ui.find_within(header, PUSH_BUTTON, s.t(tip_key))
    if button is None:
        raise AssertionError(f"the section {s.t(title_key)!r} has no button {s.t(tip_key)!r}: "
                             f"{s.ui.texts_within(header)}")
    before = set(glob.glob(os.path.join(s.downloads, f"*.{extension}")))
    s.ui.activate(button)
    written = wait_until(f"a new .{extension} file in {s.downloads}",
                         lambda: sorted(set(glob.glob(os.path.join(s.downloads, f"*.{extension}"))) - before),
                         EXPORT_WITHIN)
    if len(written) != 1:
        raise AssertionError(f"one export wrote {written}")
    s.ui.wait_for_text(s.t(notice_key, path=written[0]))
    # Kept beside the screenshots, for people to look at.
    shutil.copy(written[0], s.log_dir)
    return written[0]


def expect_table_rows(s, title_key, rows):
    """The wide layout's grid of a section: exactly these rows, each cell as the person reads it."""
    table = s.ui.wait_for(TABLE, s.t(title_key), clipped=False)
    shown = table.queryTable()
    if shown.nRows != len(rows):
        raise AssertionError(f"the grid {s.t(title_key)!r} shows {shown.nRows} rows, expected {len(rows)}")
    texts = s.ui.texts_within(table)
    for row in rows:
        for cell in row:
            if cell not in texts:
                raise AssertionError(f"the grid {s.t(title_key)!r} does not show {cell!r}: {texts}")


def speed_cards(s):
    cards = s.ui.find(LIST, s.t("speedHistoryTitle"))
    return [] if cards is None else s.ui.children_of(cards, LIST_ITEM)


def history(s):
    start_on_dashboard(s)
    require_dashboard(s)

    with s.step("a scan of the test LAN"):
        hosts = scan_network(s)
    with s.step("a speed test on the test LAN"):
        run_speed_test(s)

    speed = speed_rows(s)
    scans = scan_rows(s)
    if len(speed) != 1 or len(scans) != 1:
        raise AssertionError(f"stored {len(speed)} speed test(s) and {len(scans)} scan(s), expected one of each")

    with s.step("the history: one speed test and one scan"):
        open_view(s, "sidebarHistory", "speedHistoryTitle")
        expect_table_rows(s, "speedHistoryTitle", speed)
        # The grid shows the number of addresses beside the list.
        expect_table_rows(s, "scanHistoryTitle", [(scans[0][0], str(len(hosts)), scans[0][1])])
        expect_named_controls(s)

    with s.step("both histories exported as CSV"):
        for title, headers, rows in (("speedHistoryTitle", SPEED_HEADERS, speed_rows(s, "MB")),
                                     ("scanHistoryTitle", SCAN_HEADERS, scans)):
            path = export(s, title, "exportCsv", "csvExportSuccess", "csv")
            with open(path, "rb") as written:
                content = written.read()
            expected = csv_document(headers, rows)
            if content != expected:
                raise AssertionError(f"{path} holds {content!r}, expected {expected!r}")

    with s.step("both histories exported as PDF"):
        for title, rows in (("speedHistoryTitle", speed), ("scanHistoryTitle", scans)):
            path = export(s, title, "exportPdf", "pdfExportSuccess", "pdf")
            text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                                  timeout=30, check=True).stdout
            # A long address list wraps inside its cell: each part is looked for on its own.
            wanted = [part for row in rows for cell in row for part in cell.split(",")]
            missing = [part for part in wanted if part not in text]
            if missing:
                raise AssertionError(f"pdftotext finds no {missing} in {path}:\n{text}")

    with s.step("narrow: the records as cards"):
        s.resize(NARROW_WIDTH)
        cards = s.ui.wait_for(LIST, s.t("speedHistoryTitle"))
        items = wait_until("the speed test's card", lambda: s.ui.children_of(cards, LIST_ITEM), 10,
                           detail=s.ui.describe)
        if len(items) != 1:
            raise AssertionError(f"{len(items)} speed cards, expected 1: {[item.name for item in items]}")
        # A screen reader reads the card as the person sees it.
        day, ping, download, upload = speed[0]
        said = f"{day}: Ping {ping}, Download {download}, Upload {upload}"
        # A test that measured latency goes on with those figures, from the idle latency to the grade.
        name = items[0].name
        with_latency = name.startswith(f"{said}, {s.t('latencyIdle')} ") and f", {s.t('latencyGrade')} " in name
        if name != said and not with_latency:
            raise AssertionError(f"the speed card reads {name!r}, expected {said!r} and the latency figures")
        expect_named_controls(s)

    with s.step("the card asks before it deletes"):
        s.ui.activate(items[0])
        s.ui.wait_for_text(s.t("deleteRecordTitle"))

    with s.step("the speed test deleted"):
        s.ui.press(s.t("yes"))
        s.ui.wait_gone(LABEL, s.t("deleteRecordTitle"))
        wait_until("the speed card to go", lambda: not speed_cards(s), 10, detail=s.ui.describe)
        left = s.query("SELECT COUNT(*) FROM network_stats")[0][0]
        if left:
            raise AssertionError(f"{left} speed test(s) still stored after the deletion")
        if len(scan_rows(s)) != 1:
            raise AssertionError("the scan went with the speed test")
        scan_cards = s.ui.children_of(s.ui.wait_for(LIST, s.t("scanHistoryTitle")), LIST_ITEM)
        if len(scan_cards) != 1:
            raise AssertionError(f"{len(scan_cards)} scan cards, expected 1")

    with s.step("closed"):
        s.close()
