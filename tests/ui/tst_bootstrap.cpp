/*
 * Tests start-up. BootstrapApp moves from the splash to the error page and, after a retry, to the
 * app frame. loadBootstrapData disposes of the controllers it had built when a checkpoint throws
 * at a chosen step. A second load reuses the AppDatabase instance opened by a failed first load,
 * and start-up reaches Ready even when the back end refuses connections. Failures are injected as
 * Failure exceptions thrown from the loader or from the environment's checkpoint callback, and
 * awaitTask runs each load to its end.
 */
#include "app/app_widget.h"
#include "app/bootstrap/bootstrap_app.h"
#include "app/bootstrap/load_bootstrap_data.h"
#include "await_task.h"
#include "controllers/devices_controller.h"
#include "controllers/home_controller.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/database/app_database.h"
#include "core/settings/app_settings_controller.h"
#include "memory_secure_storage.h"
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

// Its own exception type, so catch (const Failure &) takes only the failures these tests inject.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Every start-up here: an in-memory credential store, a back-end port nobody listens on, and a
// probe name the machine resolves by itself.
BootstrapEnvironment testEnvironment()
{
    BootstrapEnvironment env;
    // Each call makes a fresh store, so nothing is shared between start-ups.
    env.credentialStore = [] { return std::make_unique<MemorySecureStorage>(); };
    env.backendEndpoint = QUrl(QStringLiteral("http://127.0.0.1:9/devices"));
    env.connectivityProbeHost = QStringLiteral("localhost");
    return env;
}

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
        // Counts loader runs: the first fails, the second succeeds.
        int calls = 0;
        BootstrapApp app([&calls]() -> QCoro::Task<BootstrapData> {
            const int call = ++calls;
            // The sleep keeps the loader suspended, so the Loading state and the splash can be
            // checked before it ends.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            if (call == 1)
                throw Failure("settings store is locked");
            co_return BootstrapData{};
        });
        app.resize(1000, 700);
        app.show();
        QCOMPARE(app.state(), BootstrapApp::State::Loading);
        QVERIFY(qobject_cast<SplashPage *>(app.currentScreen()));
        QVERIFY(!Theme::isDark());

        QTRY_COMPARE(app.state(), BootstrapApp::State::Failed);
        auto *error = qobject_cast<BootstrapErrorPage *>(app.currentScreen());
        QVERIFY(error);
        QCOMPARE(error->error(), QStringLiteral("settings store is locked"));
        QVERIFY(Theme::isDark());
        auto *title = error->findChild<QLabel *>(QStringLiteral("bootstrapErrorTitle"));
        QCOMPARE(title->text(), QStringLiteral("Falha ao iniciar o aplicativo."));

        auto *retry = error->findChild<QPushButton *>(QStringLiteral("bootstrapRetryButton"));
        QCOMPARE(retry->text(), QStringLiteral("Tentar novamente"));
        // Clicking starts the loader again at once: calls is 2 and the splash is back before any
        // event is processed.
        retry->click();
        QCOMPARE(calls, 2);
        QCOMPARE(app.state(), BootstrapApp::State::Loading);
        QVERIFY(qobject_cast<SplashPage *>(app.currentScreen()));
        QVERIFY(!Theme::isDark());
        QTRY_COMPARE(app.state(), BootstrapApp::State::Ready);
        QVERIFY(app.appWidget());
        // Theme state is global, so the light setting is restored for the tests that follow.
        Theme::setSystemBrightness(Brightness::Light);
    }

    void failureDisposesWhatWasBuilt_data()
    {
        QTest::addColumn<int>("failingStep");
        QTest::addColumn<QStringList>("disposed");
        // At step 6 only the settings controller exists.
        QTest::newRow("settings load (step 6)") << 6 << QStringList{QStringLiteral("settings")};
        // The list is in destruction order, and QCOMPARE checks that order as well as the names.
        QTest::newRow("after step 9")
            << 10
            << QStringList{QStringLiteral("connectivity"), QStringLiteral("devices"), QStringLiteral("home"),
                           QStringLiteral("settings")};
    }
    void failureDisposesWhatWasBuilt()
    {
        QFETCH(int, failingStep);
        QFETCH(QStringList, disposed);
        QStringList destroyed;
        // Context object of the connections below; it outlives the load, so the lambdas can still
        // append to destroyed during unwinding.
        QObject guard;
        BootstrapEnvironment env = testEnvironment();
        env.checkpoint = [&](int step, const BootstrapData &built) {
            if (step != failingStep)
                return;
            const std::pair<QObject *, QString> controllers[] = {
                {built.settingsController.get(), QStringLiteral("settings")},
                {built.devicesController.get(), QStringLiteral("devices")},
                {built.homeController.get(), QStringLiteral("home")},
                {built.connectivityController.get(), QStringLiteral("connectivity")},
            };
            for (const auto &[object, name] : controllers) {
                // Only controllers already built are watched; null pointers are skipped.
                if (object)
                    connect(object, &QObject::destroyed, &guard, [&destroyed, name] { destroyed << name; });
            }
            // The step number in the message shows that the failure came from this checkpoint.
            throw Failure("injected at step " + std::to_string(step));
        };
        QString message;
        try {
            // If no Failure comes out of awaitTask, message stays empty and the comparison below
            // fails.
            awaitTask(loadBootstrapData(env));
        } catch (const Failure &e) {
            message = QString::fromUtf8(e.what());
        }
        QCOMPARE(message, QStringLiteral("injected at step %1").arg(failingStep));
        QCOMPARE(destroyed, disposed);
    }

    void retryReusesTheOpenDatabase()
    {
        BootstrapEnvironment failing = testEnvironment();
        // The first load fails at step 5 and leaves behind whatever it opened before that step.
        failing.checkpoint = [](int step, const BootstrapData &) {
            if (step == 5)
                throw Failure("after the database");
        };
        QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(loadBootstrapData(failing)));
        // A reference is kept so that the pointers can be compared after the second load.
        const std::shared_ptr<AppDatabase> first = awaitTask(AppDatabase::instance());
        QList<int> steps;
        BootstrapEnvironment env = testEnvironment();
        // Records every step and throws none.
        env.checkpoint = [&steps](int step, const BootstrapData &) { steps << step; };
        const BootstrapData data = awaitTask(loadBootstrapData(env));
        // The whole sequence ran again, in order, over the database that was already open.
        QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        // The same pointer means the second load used the open database rather than opening
        // another.
        QCOMPARE(awaitTask(AppDatabase::instance()).get(), first.get());
        QVERIFY(data.settingsController && data.devicesController && data.homeController &&
                data.connectivityController);
        // Only the connectivity controller is disposed of by hand; the other controllers go out of
        // scope with data.
        data.connectivityController->dispose();
    }

    void absentBackEndStillReachesTheFrame()
    {
        // The real loader with the test environment, so the back-end request goes to port 9 and is
        // refused.
        BootstrapApp app([] { return loadBootstrapData(testEnvironment()); });
        app.resize(1000, 700);
        app.show();
        // Allows 15 s, longer than QTRY's default 5 s, for a full start-up against a refused back
        // end.
        QTRY_COMPARE_WITH_TIMEOUT(app.state(), BootstrapApp::State::Ready, 15000);
        QVERIFY(app.appWidget());
        app.appWidget()->data().connectivityController->dispose();
    }
};

LANORIX_UI_TEST_MAIN(TestBootstrap)
#include "tst_bootstrap.moc"
