// The start-up sequence without a display: what a failure disposes, and a retry over the database
// that is already open.
#include "await_task.h"
#include "bootstrap_test_environment.h"
#include "controllers/devices_controller.h"
#include "controllers/home_controller.h"
#include "core/bootstrap/load_bootstrap_data.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/database/app_database.h"
#include "core/security/security_errors.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "core/utils/date_helper.h"
#include "private_home.h"
#include "services/update_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <stdexcept>

namespace {

// Only this type is caught below, so an injected failure is told apart from any other exception
// the sequence could raise.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A credential store that gives no key: one that cannot be reached at all, or a locked keyring that
// holds no key yet (it answers "no such entry" but refuses to store one).
class KeylessStore : public SecureStorage
{
public:
    explicit KeylessStore(bool reachable) : m_reachable(reachable) {}
    // The key name is ignored: when unreachable this throws Unavailable with the detail that the
    // "no credential store" row looks for, otherwise it yields no value, meaning no key is stored
    // yet.
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        if (!m_reachable)
            throw CredentialStoreError(CredentialStoreError::Reason::Unavailable, "no Secret Service");
        co_return std::nullopt;
    }
    // Throws Denied whether or not the store is reachable, so a start-up that finds no key and
    // tries to store a new one fails here, with the detail the "locked keyring" row expects.
    QCoro::Task<void> write(QString, QString) override
    {
        throw CredentialStoreError(CredentialStoreError::Reason::Denied,
                                   "Cannot create an item in a locked collection");
        // The co_return makes this body a coroutine, so the exception is delivered through the
        // returned task rather than escaping the call itself.
        co_return;
    }

private:
    bool m_reachable;
};

} // namespace

class TestLoadBootstrapData : public QObject
{
    Q_OBJECT
private slots:
    // Test mode sends QStandardPaths to separate test locations, so the database and files created
    // by these runs stay apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row gives the checkpoint step to fail at and the controllers whose destroyed signal
    // must fire; the list is compared in order, so it also fixes the order in which they go.
    void failureDisposesWhatWasBuilt_data()
    {
        QTest::addColumn<int>("failingStep");
        QTest::addColumn<QStringList>("disposed");
        QTest::newRow("settings load (step 6)") << 6 << QStringList{QStringLiteral("settings")};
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
        // Receiver for the destroyed connections; it lives until the test returns, after the
        // comparisons, so the lambdas writing to destroyed are dropped before that list goes away.
        QObject guard;
        BootstrapEnvironment env = testBootstrapEnvironment();
        // The checkpoint is called at each step with what has been built so far; it acts only at
        // failingStep.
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
                // A null entry is a controller not built yet and gets no connection, so failing at
                // step 6 watches only settings.
                if (object)
                    connect(object, &QObject::destroyed, &guard, [&destroyed, name] { destroyed << name; });
            }
            // The exception leaves loadBootstrapData; the expected list requires that what was
            // built is destroyed before it reaches the caller.
            throw Failure("injected at step " + std::to_string(step));
        };
        QString message;
        try {
            awaitTask(loadBootstrapData(env));
        } catch (const Failure &e) {
            message = QString::fromUtf8(e.what());
        }
        // Matching the message proves that the caught Failure is the one thrown at failingStep.
        QCOMPARE(message, QStringLiteral("injected at step %1").arg(failingStep));
        QCOMPARE(destroyed, disposed);
    }

    // Start-up reaches the frame with what it could read, and the settings controller knows why
    // nothing can be saved. The older plain dark-mode value is kept although it cannot be rewritten.
    void startsWithoutAKey_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("detail");
        QTest::newRow("locked keyring without a key") << true << QStringLiteral("locked collection");
        QTest::newRow("no credential store") << false << QStringLiteral("no Secret Service");
    }
    void startsWithoutAKey()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, detail);
        // Writes dark mode straight into the native user-scope settings under the same names, as a
        // plain value left by an older run would be.
        QSettings preferences(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lanorix"),
                              QStringLiteral("lanorix"));
        preferences.setValue(PreferencesService::darkModeKey, true);
        preferences.sync();
        BootstrapEnvironment env = testBootstrapEnvironment();
        // Every credential store start-up creates is a KeylessStore, so no key can be read or
        // stored.
        env.credentialStore = [reachable] { return std::make_unique<KeylessStore>(reachable); };

        // Start-up must complete here rather than throw, even though no key is available.
        const BootstrapData data = awaitTask(loadBootstrapData(env));
        // Each test here disposes the connectivity controller it receives once it has what it
        // needs.
        data.connectivityController->dispose();
        QVERIFY(data.settingsController->darkMode());
        const PreferencesStatus status = data.settingsController->preferencesStatus();
        QCOMPARE(status.problem, PreferencesProblem::KeyringUnavailable);
        QVERIFY2(status.detail.contains(detail), qPrintable(status.detail));
        // sync reloads the file, so the comparison sees what start-up left there; the value must
        // still read "true".
        preferences.sync();
        QCOMPARE(preferences.value(PreferencesService::darkModeKey).toString(), QStringLiteral("true"));
        // Removed so later tests and runs start without this value.
        preferences.remove(PreferencesService::darkModeKey);
    }

    void retryReusesTheOpenDatabase()
    {
        BootstrapEnvironment failing = testBootstrapEnvironment();
        // Fails at step 5, after the database has been opened, so the retry below finds it open.
        failing.checkpoint = [](int step, const BootstrapData &) {
            if (step == 5)
                throw Failure("after the database");
        };
        QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(loadBootstrapData(failing)));
        // Taken after the failure, so the comparison below shows the retry reuses this object
        // instead of opening another.
        const std::shared_ptr<AppDatabase> first = awaitTask(AppDatabase::instance());
        QList<int> steps;
        BootstrapEnvironment env = testBootstrapEnvironment();
        env.checkpoint = [&steps](int step, const BootstrapData &) { steps << step; };
        const BootstrapData data = awaitTask(loadBootstrapData(env));
        // The whole sequence ran again, in order, over the database that was already open.
        QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QCOMPARE(awaitTask(AppDatabase::instance()).get(), first.get());
        QVERIFY(data.settingsController && data.devicesController && data.homeController &&
                data.connectivityController);
        data.connectivityController->dispose();
    }

    // With "keep history for" set, start-up deletes what is older, after it has finished (the frame
    // does not wait for it).
    void olderHistoryIsTrimmedAfterStart()
    {
        // Rows from 70, 40, 20 and 0 days ago: keeping one month drops the first two, which leaves
        // 2.
        const std::shared_ptr<AppDatabase> db = awaitTask(AppDatabase::instance());
        const QDateTime now = QDateTime::currentDateTime();
        const QString insert = QStringLiteral("INSERT INTO scan_history (date, ips) VALUES (?, '10.0.0.1')");
        for (const int daysAgo : {70, 40, 20, 0})
            awaitTask(db->execute(insert, {DateHelper::toTimestamp(now.addDays(-daysAgo))}));
        BootstrapEnvironment env = testBootstrapEnvironment();
        env.checkpoint = [](int step, const BootstrapData &built) {
            // Changed at step 6, when the settings controller exists, so the rest of start-up sees
            // a one-month limit.
            if (step == 6)
                awaitTask(built.settingsController->updateKeepHistoryMonths(1));
        };
        const BootstrapData data = awaitTask(loadBootstrapData(env));
        data.connectivityController->dispose();
        QCOMPARE(data.settingsController->keepHistoryMonths(), 1);
        const auto remaining = [&db] {
            return awaitTask(db->execute(QStringLiteral("SELECT COUNT(*) AS n FROM scan_history")))
                .rows.value(0)
                .value(QStringLiteral("n"))
                .toInt();
        };
        // QTRY_COMPARE keeps running the event loop until the count matches or it times out, since
        // trimming is still under way after start-up returns.
        QTRY_COMPARE(remaining(), 2);
    }

    // The screens ask the feed they are given: the build setting's only when none is named.
    void updateServiceAsksTheNamedFeed()
    {
        BootstrapEnvironment env = testBootstrapEnvironment();
        const BootstrapData data = awaitTask(loadBootstrapData(env));
        data.connectivityController->dispose();
        QVERIFY(data.updateService);
        // A named feed is passed through unchanged to the update service.
        QCOMPARE(data.updateService->feedUrl(), env.releaseFeed);
        QVERIFY(!data.updateService->runningVersion().isEmpty());

        // An empty URL names no feed, so the build's default is used; only its https scheme and
        // releases.json path are checked.
        env.releaseFeed = QUrl();
        const BootstrapData standard = awaitTask(loadBootstrapData(env));
        standard.connectivityController->dispose();
        QCOMPARE(standard.updateService->feedUrl().scheme(), QStringLiteral("https"));
        QVERIFY(standard.updateService->feedUrl().path().endsWith(QStringLiteral("/releases.json")));
    }
};

int main(int argc, char **argv)
{
    // Constructed before the application and kept until qExec has run every slot.
    PrivateHome home;
    QCoreApplication app(argc, argv);
    TestLoadBootstrapData test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_load_bootstrap_data.moc"
