/*
 * Tests BootstrapApp's screen sequence. While the loader runs, the app shows the splash. If the
 * loader throws, the app shows the error page, and its retry button starts the loader again. When
 * the loader succeeds, the app builds the main widget. A second test runs the real loader with the
 * test environment and waits for the main widget. Failure derives from runtime_error so the error
 * page can show what().
 */
#include "app/app_widget.h"
#include "app/bootstrap/bootstrap_app.h"
#include "await_task.h"
#include "bootstrap_test_environment.h"
#include "core/connectivity/connectivity_controller.h"
#include "modules/splash/bootstrap_error_page.h"
#include "modules/splash/splash_page.h"
#include "private_home.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace {

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace

class TestBootstrap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareUiTest(); }

    void splashThenErrorThenRetry()
    {
        // The system prefers dark: the splash stays light, the error screen turns dark.
        Theme::setSystemBrightness(Brightness::Dark);
        // calls counts loader runs: the first run throws after 20 ms and the second succeeds.
        int calls = 0;
        BootstrapApp app([&calls]() -> QCoro::Task<BootstrapData> {
            const int call = ++calls;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            if (call == 1)
                throw Failure("settings store is locked");
            co_return BootstrapData{};
        });
        app.resize(1000, 700);
        app.show();
        // Right after show, the state is still Loading, because the loader is suspended in its 20
        // ms sleep.
        QCOMPARE(app.state(), BootstrapApp::State::Loading);
        QVERIFY(qobject_cast<SplashPage *>(app.currentScreen()));
        // The splash stays light even though the system prefers dark.
        QVERIFY(!Theme::isDark());

        QTRY_COMPARE(app.state(), BootstrapApp::State::Failed);
        auto *error = qobject_cast<BootstrapErrorPage *>(app.currentScreen());
        QVERIFY(error);
        // The error page shows the exception's message unchanged.
        QCOMPARE(error->error(), QStringLiteral("settings store is locked"));
        QVERIFY(Theme::isDark());
        auto *title = error->findChild<QLabel *>(QStringLiteral("bootstrapErrorTitle"));
        QCOMPARE(title->text(), QStringLiteral("Falha ao iniciar o aplicativo."));

        auto *retry = error->findChild<QPushButton *>(QStringLiteral("bootstrapRetryButton"));
        QCOMPARE(retry->text(), QStringLiteral("Tentar novamente"));
        // The click starts the loader at once, so calls is already 2 and the splash is back before
        // any event runs.
        retry->click();
        QCOMPARE(calls, 2);
        QCOMPARE(app.state(), BootstrapApp::State::Loading);
        QVERIFY(qobject_cast<SplashPage *>(app.currentScreen()));
        QVERIFY(!Theme::isDark());
        QTRY_COMPARE(app.state(), BootstrapApp::State::Ready);
        QVERIFY(app.appWidget());
        // Putting the system brightness back to light keeps this test's dark setting out of later
        // tests.
        Theme::setSystemBrightness(Brightness::Light);
    }

    void absentBackEndStillReachesTheFrame()
    {
        BootstrapApp app([] { return loadBootstrapData(testBootstrapEnvironment()); });
        app.resize(1000, 700);
        app.show();
        // Loading with the test environment can take a while, so the wait is raised to 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(app.state(), BootstrapApp::State::Ready, 15000);
        QVERIFY(app.appWidget());
        // The connectivity controller is disposed before the test ends and the app is destroyed.
        app.appWidget()->data().connectivityController->dispose();
    }
};

LANORIX_UI_TEST_MAIN(TestBootstrap)
#include "tst_bootstrap_app.moc"
