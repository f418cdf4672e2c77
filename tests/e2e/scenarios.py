"""What a person does with Lanorix, start to end. Each scenario is one function taking the session
(harness/session.py): it starts the program in a fresh HOME on the test LAN, finds controls by what
they say, and checks what the person sees and what the program stored. Every `with s.step(...)`
block ends with a screenshot. Register a scenario in ALL; CTest runs each as its own test, e2e_NAME."""

import hashlib

from harness.ui import LABEL, PUSH_BUTTON, containing

# The start-up screens have fixed texts of their own: no translation is loaded yet when they show.
START_FAILED = "Falha ao iniciar o aplicativo."
RETRY = "Tentar novamente"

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


def first_start(s):
    s.start()
    for number, title in enumerate(SLIDE_TITLES, start=1):
        with s.step(f"onboarding slide {number}"):
            if number > 1:
                s.ui.wait_gone(LABEL, s.t(SLIDE_TITLES[number - 2]))
            s.ui.wait_for_text(s.t(title))
            if number < len(SLIDE_TITLES):
                s.ui.wait_for(PUSH_BUTTON, s.t("onboardingSkip"))
                s.ui.press(s.t("onboardingNext"))
            else:
                s.ui.assert_absent(PUSH_BUTTON, s.t("onboardingSkip"))
                s.ui.press(s.t("onboardingGetStarted"))

    with s.step("the dashboard"):
        s.ui.wait_gone(LABEL, s.t(SLIDE_TITLES[-1]))
        expect_dashboard(s)
        if s.backend_requests() != [s.config.backend_path]:
            raise AssertionError(f"the local back-end was asked {s.backend_requests()}, expected one device list")

    with s.step("closed"):
        s.close()

    # Seen once is enough: the flag outlives the program, sealed with the key in the keyring.
    s.start()
    with s.step("the next start goes straight to the dashboard"):
        expect_dashboard(s)
        s.ui.assert_absent(LABEL, s.t(SLIDE_TITLES[0]))
        s.close()


def bad_start(s):
    damaged = b"These are notes of mine, not a database.\n" * 64
    with open(s.database_path, "wb") as out:
        out.write(damaged)

    def expect_unchanged():
        with open(s.database_path, "rb") as stored:
            if hashlib.sha256(stored.read()).digest() != hashlib.sha256(damaged).digest():
                raise AssertionError(f"{s.database_path} was changed by the failed start")

    s.start()
    with s.step("the start-up error screen"):
        s.ui.wait_for_text(START_FAILED)
        s.ui.wait_for_text(containing("not a database"))
        s.ui.wait_for(PUSH_BUTTON, RETRY)
        expect_unchanged()

    with s.step("retry fails the same way"):
        s.ui.press(RETRY)
        s.wait_for_log("Bootstrap Error", count=2)
        s.ui.wait_for_text(START_FAILED)
        s.ui.wait_for(PUSH_BUTTON, RETRY)
        expect_unchanged()

    with s.step("closed"):
        s.close()
        expect_unchanged()


ALL = {
    "first_start": first_start,
    "bad_start": bad_start,
}
