"""Steps several scenarios share: reaching the dashboard and going from view to view."""

from harness.processes import wait_until
from harness.ui import LABEL, PUSH_BUTTON

SLIDE_TITLES = ("onboardingSlide1Title", "onboardingSlide2Title", "onboardingSlide3Title")


def expect_dashboard(s):
    """The main window on its home view, settled and online: the sidebar marks home, the first
    connectivity check has ended, and no warning strip covers the page."""
    home = s.ui.wait_for(PUSH_BUTTON, s.t("sidebarHome"))
    if home.description != "selected":
        raise AssertionError(f"the sidebar's home entry is not the selected one\n  {s.ui.describe()}")
    # Only once the sidebar reports the first check does the strip's absence mean anything.
    s.ui.wait_for_text(s.t("activeNetwork"))
    s.ui.assert_absent(LABEL, s.t("connectToWifi"))


def past_onboarding(s):
    """A first start, with the introduction skipped: the dashboard."""
    s.ui.wait_for_text(s.t(SLIDE_TITLES[0]))
    s.ui.press(s.t("onboardingSkip"))
    s.ui.wait_gone(LABEL, s.t(SLIDE_TITLES[0]))
    expect_dashboard(s)


def start_on_dashboard(s):
    """Starts the program for the first time and skips the introduction."""
    s.start()
    with s.step("the dashboard"):
        past_onboarding(s)


def open_view(s, sidebar_key, title_key):
    """Goes to a view through its sidebar entry and waits for the page's title."""
    s.ui.press(s.t(sidebar_key))
    entry = s.ui.wait_for(PUSH_BUTTON, s.t(sidebar_key))
    wait_until(f"the sidebar entry {s.t(sidebar_key)!r} to be the selected one",
               lambda: s.ui.find(PUSH_BUTTON, s.t(sidebar_key)).description == "selected", 10, detail=s.ui.describe)
    s.ui.wait_for_text(s.t(title_key))
    return entry


def expect_fact(s, label_key, value):
    """One cell of the network details, named by its label, and the value it shows."""
    cell = s.ui.wait_for(None, s.t(label_key))
    wait_until(f"the cell {s.t(label_key)!r} to show {value!r}",
               lambda: value in s.ui.texts_within(s.ui.find(None, s.t(label_key))), 15,
               detail=lambda: f"the cell shows {s.ui.texts_within(cell)}")


def expect_named_controls(s):
    """Every control on screen has a name: its text, or for an icon its tooltip."""
    unnamed = s.ui.unnamed_controls()
    if unnamed:
        raise AssertionError(f"controls without a name: {unnamed}\n  {s.ui.describe()}")
