/*
 * Widget tests for the app's top-level frame and its onboarding page; most run against bootstrap
 * data built by start(), with a credential store that either forwards to one in-memory store
 * shared by the whole run or always fails. TestAppWidget keeps every BootstrapData it starts so
 * that cleanupTestCase can dispose their connectivity controllers once all tests are done.
 * Settings outlive a single start, through the shared store and the native user-scope settings.
 * For that reason several tests reset what they changed before returning: dark mode, system
 * brightness, the automatic-updates key and the scan interval.
 */
#include "app/app_theme.h"
#include "app/app_widget.h"
#include "app/view/app_shell.h"
#include "app/view/sidebar/sidebar.h"
#include "app/view/sidebar/sidebar_entry.h"
#include "await_task.h"
#include "core/bootstrap/load_bootstrap_data.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/i18n/i18n.h"
#include "core/monitoring/monitor_settings.h"
#include "core/monitoring/network_monitor.h"
#include "core/security/security_errors.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "memory_secure_storage.h"
#include "modules/onboarding/onboarding_page.h"
#include "modules/onboarding/onboarding_pager.h"
#include "private_home.h"
#include "shared/widgets/app_alert_dialog.h"
#include "shared/widgets/elided_label.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// One credential store for the whole run, as the real one outlives the program.
MemorySecureStorage *g_store = nullptr;

// Forwards every call to g_store, so each bootstrap in the run sees what an earlier one wrote;
// g_store must be non-null before the first read or write.
class SharedStore : public SecureStorage
{
public:
    QCoro::Task<std::optional<QString>> read(QString name) override { return g_store->read(name); }
    QCoro::Task<void> write(QString name, QString text) override { return g_store->write(name, text); }
};

// No credential store on the desktop at all.
class AbsentStore : public SecureStorage
{
public:
    // The co_return makes this a coroutine, so the throw happens inside the task's body and
    // reaches whoever awaits it as a CredentialStoreError with reason Unavailable.
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        throw CredentialStoreError(CredentialStoreError::Reason::Unavailable,
                                   "The name org.freedesktop.secrets was not provided by any .service files");
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override
    {
        throw CredentialStoreError(CredentialStoreError::Reason::Unavailable, "no store");
        co_return;
    }
};

// Builds bootstrap data synchronously by awaiting loadBootstrapData, with every endpoint on
// loopback; storeAbsent picks the always-failing store, which the keyring row of the start notice
// test needs.
BootstrapData start(bool storeAbsent = false)
{
    BootstrapEnvironment env;
    // Each factory call creates a new wrapper object; only the SharedStore wrappers share state,
    // through g_store.
    if (storeAbsent)
        env.credentialStore = [] { return std::make_unique<AbsentStore>(); };
    else
        env.credentialStore = [] { return std::make_unique<SharedStore>(); };
    env.backendEndpoint = QUrl(QStringLiteral("http://127.0.0.1:9/devices"));
    env.connectivityProbeHost = QStringLiteral("localhost");
    env.releaseFeed = QUrl(QStringLiteral("http://127.0.0.1:9/releases.json"));
    return awaitTask(loadBootstrapData(env));
}

// The frame in a window of its own, shown (a notice needs a window to stand in).
void showFrameIn(QWidget &window, const BootstrapData &data)
{
    // Parented to window, so the window owns and deletes the frame; both get the same size so the
    // frame fills it.
    auto *app = new AppWidget(data, &window);
    window.resize(1200, 800);
    app->resize(1200, 800);
    window.show();
}

} // namespace

class TestAppWidget : public QObject
{
    Q_OBJECT
private:
    // Every BootstrapData handed out by started(), kept until cleanupTestCase.
    QList<BootstrapData> m_started;

    // Records the data before returning it, so its controller is disposed at the end of the run.
    BootstrapData started(bool storeAbsent = false)
    {
        m_started << start(storeAbsent);
        return m_started.last();
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        // Lives from here until cleanupTestCase, so all tests share one credential store.
        g_store = new MemorySecureStorage;
    }
    void cleanupTestCase()
    {
        // Each started bootstrap's connectivity controller is disposed explicitly before the list
        // is cleared and the store is deleted.
        for (const BootstrapData &data : m_started)
            data.connectivityController->dispose();
        m_started.clear();
        delete g_store;
    }

    void onboardingButtonsFollowTheSlide()
    {
        OnboardingPage page(nullptr);
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(OnboardingPage::slides().size(), 3);
        // Slides 0 and 1 show skip and a next label and are advanced with next; only slide 2 hides
        // skip and reads as get started, and the loop leaves the page there.
        for (int slide = 0; slide < 3; ++slide) {
            QCOMPARE(page.currentPage(), slide);
            const bool last = slide == 2;
            QCOMPARE(page.skipButton()->isVisible(), !last);
            QCOMPARE(page.nextButton()->text(), I18n::t(last ? QStringLiteral("onboardingGetStarted")
                                                             : QStringLiteral("onboardingNext")));
            if (!last)
                page.nextButton()->click();
        }
        // Swiping back by hand changes the buttons just as the next button does.
        QWidget *pager = page.pager();
        // A press at a quarter of the pager's width, dragged right by half its width, is a swipe
        // back. On a pager 1000 px wide that is a drag from x=250 to x=750, taking slide 2 to
        // slide 1.
        const QPoint from(pager->width() / 4, pager->height() / 2);
        QTest::mousePress(pager, Qt::LeftButton, {}, from);
        // Built by hand so that its buttons state holds the left button, as in a real drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(pager->width() / 2, 0)),
                         pager->mapToGlobal(QPointF(from + QPoint(pager->width() / 2, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pager, &move);
        QTest::mouseRelease(pager, Qt::LeftButton, {}, from + QPoint(pager->width() / 2, 0));
        QCOMPARE(page.currentPage(), 1);
        QVERIFY(page.skipButton()->isVisible());
        QCOMPARE(page.nextButton()->text(), I18n::t(QStringLiteral("onboardingNext")));
        // And the keyboard.
        QTest::keyClick(&page, Qt::Key_Right);
        // Right arrow moves from slide 1 to slide 2, which hides skip again.
        QCOMPARE(page.currentPage(), 2);
        QVERIFY(!page.skipButton()->isVisible());
    }

    void firstStartShowsOnboardingAndSkipRecordsIt()
    {
        BootstrapData data = started();
        QVERIFY(!data.settingsController->hasViewedOnboarding());
        AppWidget app(data);
        app.resize(1200, 800);
        app.show();
        QVERIFY(app.onboarding());
        QVERIFY(!app.shell());
        // Attached before the click so that it sees the change notification that skip triggers.
        QSignalSpy stored(data.settingsController.get(), &AppSettingsController::changed);
        app.onboarding()->skipButton()->click();
        // The shell exists as soon as skip is clicked, while the onboarding widget is polled for
        // because it may go away only later.
        QVERIFY(app.shell());
        QCOMPARE(app.shell()->currentRoute(), QStringLiteral("home"));
        QTRY_VERIFY(!app.onboarding());
        QVERIFY(data.settingsController->hasViewedOnboarding());
        QTRY_VERIFY(stored.count() >= 1); // notified once the flag is written

        // The next start goes straight to the shell.
        BootstrapData next = started();
        // A second bootstrap reads the flag back through the shared store, so the next frame is
        // built with the shell and no onboarding.
        QVERIFY(next.settingsController->hasViewedOnboarding());
        AppWidget again(next);
        QVERIFY(again.shell());
        QVERIFY(!again.onboarding());
    }

    // Rows where the system and the app's toggle disagree in both directions, plus both dark; in
    // each row the toggle must decide the theme.
    void darkModeRegardlessOfTheSystem_data()
    {
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("darkMode");
        QTest::newRow("system light, dark on") << false << true;
        QTest::newRow("system dark, dark off") << true << false;
        QTest::newRow("system dark, dark on") << true << true;
    }
    void darkModeRegardlessOfTheSystem()
    {
        QFETCH(bool, systemDark);
        QFETCH(bool, darkMode);
        // Set before the start, so the toggle must override whatever brightness the system
        // reports.
        Theme::setSystemBrightness(systemDark ? Brightness::Dark : Brightness::Light);
        BootstrapData data = started();
        AppWidget app(data);
        awaitTask(data.settingsController->updateDarkModeToggle(darkMode));
        // Polled, as the theme may change only after the awaited update has returned.
        QTRY_COMPARE(Theme::isDark(), darkMode);
        const ColorScheme expected = AppTheme::appScheme(darkMode ? Brightness::Dark : Brightness::Light);
        // The application palette must carry the expected scheme's surface as its window color.
        QCOMPARE(QApplication::palette().color(QPalette::Window), expected.surface);
        // Back to light mode and a light system, so the next row or test starts from them.
        awaitTask(data.settingsController->updateDarkModeToggle(false));
        Theme::setSystemBrightness(Brightness::Light);
    }

    // When settings cannot be kept or were lost, the frame says so once per start, in the person's
    // language, with the failure's own text behind the details toggle.
    void startNoticeOncePerStart_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("messageKey");
        QTest::addColumn<QString>("detail");
        // For the absent store, the details must contain the thrown error's text; for the
        // unreadable value they must name the key; the all-well row has no key and expects no
        // notice.
        QTest::newRow("no keyring") << QStringLiteral("absent")
                                    << QStringLiteral("settingsKeyringUnavailable")
                                    << QStringLiteral("org.freedesktop.secrets");
        QTest::newRow("settings unreadable with the key")
            << QStringLiteral("unreadable") << QStringLiteral("settingsUnreadable")
            << QStringLiteral("settings_automatic_updates");
        QTest::newRow("all well") << QStringLiteral("well") << QString() << QString();
    }
    void startNoticeOncePerStart()
    {
        QFETCH(QString, situation);
        QFETCH(QString, messageKey);
        QFETCH(QString, detail);
        // Opened directly, bypassing the app, so a start finds whatever value is written here.
        QSettings preferences(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lanorix"),
                              QStringLiteral("lanorix"));
        if (situation == QStringLiteral("unreadable")) {
            // Not a value the key in the store can read.
            preferences.setValue(PreferencesService::automaticUpdatesKey,
                                 QString::fromLatin1(QByteArray(16, 'k').toBase64()));
            // Synced so the value is stored before the bootstrap reads it.
            preferences.sync();
        }
        BootstrapData data = started(situation == QStringLiteral("absent"));
        // Removed right after the start so no later row or test meets the unreadable value.
        preferences.remove(PreferencesService::automaticUpdatesKey);
        preferences.sync();

        QWidget window;
        showFrameIn(window, data);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Notices are found as AppAlertDialog children of the window, which is why the frame is
        // shown inside a window of its own.
        auto notices = [&window] { return window.findChildren<AppAlertDialog *>(); };
        // All-well row: pending events are processed once and then no notice may exist.
        if (messageKey.isEmpty()) {
            QCoreApplication::processEvents();
            QCOMPARE(notices().size(), 0);
            return;
        }
        // Polled, as the notice may be posted after the window is exposed.
        QTRY_COMPARE(notices().size(), 1);
        AppAlertDialog *notice = notices().first();
        const QString message = I18n::t(messageKey);
        // The lookup must yield text other than the key itself; otherwise the subtitle comparison
        // could pass on the bare key.
        QVERIFY(message != messageKey);
        QCOMPARE(notice->findChild<ElidedLabel *>(QStringLiteral("alertDialogSubtitle"))->text(), message);
        const QString details = notice->findChild<QLabel *>(QStringLiteral("alertDialogErrorText"))->text();
        QVERIFY2(details.contains(detail), qPrintable(details));

        // Once per start: showing the window again brings no second notice.
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // Processing events first gives a second notice the chance to be posted before counting.
        QCOMPARE(notices().size(), 1);
    }

    // Checks scheduled on a desktop without a tray (offscreen has none): the window says once per start
    // that they run only while it is open, whether they were scheduled before the start or meanwhile,
    // and says all of it in each language (the notice shows two lines at most).
    void noTrayNoticeOncePerStart_data()
    {
        QTest::addColumn<bool>("scheduledBefore");
        QTest::addColumn<QString>("language");
        // Portuguese and Spanish texts must fit the notice's two lines too; the English row
        // schedules checks only after the frame is up.
        QTest::newRow("scheduled before the start") << true << QStringLiteral("pt");
        QTest::newRow("scheduled while the window shows") << false << QStringLiteral("en");
        QTest::newRow("in Spanish") << true << QStringLiteral("es");
    }
    void noTrayNoticeOncePerStart()
    {
        QFETCH(bool, scheduledBefore);
        QFETCH(QString, language);
        BootstrapData data = started();
        // Completing onboarding first makes the frame open on the shell.
        awaitTask(data.settingsController->completeOnboarding());
        data.settingsController->updateLocale(Language{language, QString()});
        MonitorSettingsController &monitor = data.monitor->settings();
        // Copies the monitor's current settings, changes only the interval and awaits the update
        // before returning.
        auto scanEvery = [&monitor](int minutes) {
            MonitorSettings changed = monitor.settings();
            changed.scanEveryMinutes = minutes;
            awaitTask(monitor.update(changed));
        };
        // 15 schedules checks before the frame exists, while 0 leaves them unscheduled until the
        // window shows.
        scanEvery(scheduledBefore ? 15 : 0);

        QWidget window;
        showFrameIn(window, data);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString message = I18n::t(QStringLiteral("trayUnavailable"));
        // Only notices that are not closing and whose subtitle is the tray message count, so a
        // notice fading out or any other notice is ignored.
        auto notices = [&window, &message] {
            QList<AppAlertDialog *> found;
            for (AppAlertDialog *notice : window.findChildren<AppAlertDialog *>()) {
                auto *text = notice->findChild<ElidedLabel *>(QStringLiteral("alertDialogSubtitle"));
                if (!notice->isClosing() && text && text->text() == message)
                    found << notice;
            }
            return found;
        };
        // With nothing scheduled, no notice may appear; scheduling while the window is up must
        // then bring one.
        if (!scheduledBefore) {
            QCoreApplication::processEvents();
            QCOMPARE(notices().size(), 0);
            scanEvery(15);
        }
        QTRY_COMPARE(notices().size(), 1);
        const auto *text = notices().first()->findChild<ElidedLabel *>(QStringLiteral("alertDialogSubtitle"));
        QTRY_VERIFY(text->isVisible());
        // An elided subtitle would cut the message, so a failure prints the language and the full
        // text.
        QVERIFY2(!text->isElided(), qPrintable(language + QStringLiteral(": ") + message));

        // Read and closed, it does not come back with the next change.
        QTest::keyClick(notices().first(), Qt::Key_Escape);
        // Escape closes the notice; it is polled because closing may take a while.
        QTRY_COMPARE(notices().size(), 0);
        // A further interval change, 30 minutes, must not bring the notice back in the same start.
        scanEvery(30);
        QCoreApplication::processEvents();
        QCOMPARE(notices().size(), 0);
        // Leaves checks unscheduled for whatever runs next.
        scanEvery(0);
    }

    void languageChangeReachesTheShownScreen()
    {
        BootstrapData data = started();
        // With onboarding done, app.shell() exists right after construction.
        awaitTask(data.settingsController->completeOnboarding());
        AppWidget app(data);
        app.resize(1200, 800);
        app.show();
        QVERIFY(app.shell());
        // Switching to history first lets the test check that the rebuild keeps a view other than
        // home.
        app.shell()->_handleViewChange(QStringLiteral("history"));
        data.settingsController->updateLocale(Language{QStringLiteral("en"), QString()});
        QCOMPARE(app.language(), QStringLiteral("en"));
        // Checked right after the call, with no event processing, so the sidebar must be
        // retranslated synchronously.
        QCOMPARE(app.shell()->sidebar()->entry(QStringLiteral("home"))->text(), QStringLiteral("Home"));
        // The view is rebuilt in the new language and stays the one shown.
        QCOMPARE(app.shell()->currentRoute(), QStringLiteral("history"));
        data.settingsController->updateLocale(Language{QStringLiteral("es"), QStringLiteral("MX")});
        // A locale with a region still reports just the language code: "es" for es with MX.
        QCOMPARE(app.language(), QStringLiteral("es"));
    }
};

LANORIX_UI_TEST_MAIN(TestAppWidget)
#include "tst_app_widget.moc"
