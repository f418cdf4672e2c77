#include "app/app_theme.h"
#include "app/app_widget.h"
#include "app/view/app_shell.h"
#include "app/view/sidebar/sidebar.h"
#include "app/view/sidebar/sidebar_entry.h"
#include "await_task.h"
#include "core/bootstrap/load_bootstrap_data.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/i18n/i18n.h"
#include "core/settings/app_settings_controller.h"
#include "memory_secure_storage.h"
#include "modules/onboarding/onboarding_page.h"
#include "modules/onboarding/onboarding_pager.h"
#include "private_home.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// One credential store for the whole run, as the real one outlives the program.
MemorySecureStorage *g_store = nullptr;

class SharedStore : public SecureStorage
{
public:
    QCoro::Task<std::optional<QString>> read(QString name) override { return g_store->read(name); }
    QCoro::Task<void> write(QString name, QString text) override { return g_store->write(name, text); }
};

BootstrapData start()
{
    BootstrapEnvironment env;
    env.credentialStore = [] { return std::make_unique<SharedStore>(); };
    env.backendEndpoint = QUrl(QStringLiteral("http://127.0.0.1:9/devices"));
    env.connectivityProbeHost = QStringLiteral("localhost");
    return awaitTask(loadBootstrapData(env));
}

} // namespace

class TestAppWidget : public QObject
{
    Q_OBJECT
private:
    QList<BootstrapData> m_started;

    BootstrapData started()
    {
        m_started << start();
        return m_started.last();
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        g_store = new MemorySecureStorage;
    }
    void cleanupTestCase()
    {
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
        const QPoint from(pager->width() / 4, pager->height() / 2);
        QTest::mousePress(pager, Qt::LeftButton, {}, from);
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
        QSignalSpy stored(data.settingsController.get(), &AppSettingsController::changed);
        app.onboarding()->skipButton()->click();
        QVERIFY(app.shell());
        QCOMPARE(app.shell()->currentRoute(), QStringLiteral("home"));
        QTRY_VERIFY(!app.onboarding());
        QVERIFY(data.settingsController->hasViewedOnboarding());
        QTRY_VERIFY(stored.count() >= 1); // notified once the flag is written

        // The next start goes straight to the shell.
        BootstrapData next = started();
        QVERIFY(next.settingsController->hasViewedOnboarding());
        AppWidget again(next);
        QVERIFY(again.shell());
        QVERIFY(!again.onboarding());
    }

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
        Theme::setSystemBrightness(systemDark ? Brightness::Dark : Brightness::Light);
        BootstrapData data = started();
        AppWidget app(data);
        awaitTask(data.settingsController->updateDarkModeToggle(darkMode));
        QTRY_COMPARE(Theme::isDark(), darkMode);
        const ColorScheme expected = AppTheme::appScheme(darkMode ? Brightness::Dark : Brightness::Light);
        QCOMPARE(QApplication::palette().color(QPalette::Window), expected.surface);
        awaitTask(data.settingsController->updateDarkModeToggle(false));
        Theme::setSystemBrightness(Brightness::Light);
    }

    void languageChangeReachesTheShownScreen()
    {
        BootstrapData data = started();
        awaitTask(data.settingsController->completeOnboarding());
        AppWidget app(data);
        app.resize(1200, 800);
        app.show();
        QVERIFY(app.shell());
        app.shell()->_handleViewChange(QStringLiteral("history"));
        data.settingsController->updateLocale(Language{QStringLiteral("en"), QString()});
        QCOMPARE(app.language(), QStringLiteral("en"));
        QCOMPARE(app.shell()->sidebar()->entry(QStringLiteral("home"))->text(), QStringLiteral("Home"));
        // The view is rebuilt in the new language and stays the one shown.
        QCOMPARE(app.shell()->currentRoute(), QStringLiteral("history"));
        data.settingsController->updateLocale(Language{QStringLiteral("es"), QStringLiteral("MX")});
        QCOMPARE(app.language(), QStringLiteral("es"));
    }
};

LANORIX_UI_TEST_MAIN(TestAppWidget)
#include "tst_app_widget.moc"
