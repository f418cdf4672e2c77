/*
 * Tests AppSettingsController over the real PreferencesService, HistoryStore and DAOs, backed by a
 * database and an INI file in a fresh temporary directory, with only the key store kept in memory.
 * Each Logged subclass writes its call to one shared CallLog before delegating to its base. Tests
 * can therefore check the order and number of writes, and can make one call throw by naming it in
 * failOn. newController builds new preferences over the same INI file each time, so a second
 * controller, or plainPreferences, reads what an earlier one stored. The tests cover loading,
 * toggles, rollback after a failed write, background language saves, reset order and partial
 * failure, and switching language through I18n.
 */
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/security/encryption_helper.h"
#include "core/security/secure_storage.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "string_list.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// The key store in memory: these tests are about the controller, not the credential store.
class MemoryStorage : public SecureStorage
{
public:
    // Gives nullopt only when the name was never written; a name written with an empty text reads
    // back as that empty text.
    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        std::optional<QString> value;
        if (m_entries.contains(name))
            value = m_entries.value(name);
        co_return value;
    }
    // Inserting under an existing name replaces the earlier text, so a rewritten key replaces the
    // old one.
    QCoro::Task<void> write(QString name, QString text) override
    {
        m_entries.insert(name, text);
        co_return;
    }

private:
    // init creates a new MemoryStorage for each test, so every test starts with no stored key.
    QHash<QString, QString> m_entries;
};

// The real stores and service, each call written to a shared log first, so the order of a reset
// and the number of writes can be checked. `failOn` makes that call throw instead.
struct CallLog
{
    // Holds the calls in the order they were made, including the one that threw.
    QStringList calls;
    // An empty failOn matches none of the call names recorded here, so nothing throws.
    QString failOn;
    // The call is appended before the comparison, so a failing call still shows in the log.
    // failedLanguageSaveIsNotReported relies on this when it waits for a size of 1.
    void record(const QString &call)
    {
        calls << call;
        if (call == failOn)
            throw std::runtime_error("injected failure");
    }
};

class LoggedPreferences : public PreferencesService
{
public:
    // Keeps a reference to the log, so the log must outlive this object; the test class holds both
    // and releases this first in cleanup.
    LoggedPreferences(std::unique_ptr<QSettings> settings, std::shared_ptr<EncryptionHelper> helper,
                      CallLog &log)
        : PreferencesService(std::move(settings), std::move(helper)), m_log(log)
    {
    }
    QCoro::Task<void> setDarkModeToggle(bool value) override
    {
        // The bool comes out as 1 or 0, matching "setDarkModeToggle 0" in the reset test. The call
        // is logged before the base write, so an injected failure means nothing is written.
        m_log.record(QStringLiteral("setDarkModeToggle %1").arg(value));
        co_await PreferencesService::setDarkModeToggle(value);
    }
    QCoro::Task<void> setAutomaticUpdates(bool value) override
    {
        m_log.record(QStringLiteral("setAutomaticUpdates %1").arg(value));
        co_await PreferencesService::setAutomaticUpdates(value);
    }
    QCoro::Task<void> setHasViewedOnboarding() override
    {
        m_log.record(QStringLiteral("setHasViewedOnboarding"));
        co_await PreferencesService::setHasViewedOnboarding();
    }
    QCoro::Task<void> setLocale(QString code) override
    {
        m_log.record(QStringLiteral("setLocale ") + code);
        co_await PreferencesService::setLocale(code);
    }
    // Logged so the reset test can show that onboarding is cleared last.
    QCoro::Task<void> clearHasViewedOnboarding() override
    {
        m_log.record(QStringLiteral("clearHasViewedOnboarding"));
        co_await PreferencesService::clearHasViewedOnboarding();
    }
    QCoro::Task<void> removeLocale() override
    {
        m_log.record(QStringLiteral("removeLocale"));
        co_await PreferencesService::removeLocale();
    }
    // Logged so a failed reset can be shown to stop before the record list is cleared.
    QCoro::Task<void> clearRecords() override
    {
        m_log.record(QStringLiteral("clearRecords"));
        co_await PreferencesService::clearRecords();
    }

private:
    CallLog &m_log;
};

class LoggedStats : public NetworkStatsDao
{
public:
    LoggedStats(std::shared_ptr<AppDatabase> db, CallLog &log) : NetworkStatsDao(std::move(db)), m_log(log) {}
    // Each DAO logs its table name, so the reset order across all three tables reads as one list.
    QCoro::Task<void> deleteAll() override
    {
        m_log.record(QStringLiteral("network_stats deleteAll"));
        co_await NetworkStatsDao::deleteAll();
    }

private:
    CallLog &m_log;
};

class LoggedScans : public ScanHistoryDao
{
public:
    LoggedScans(std::shared_ptr<AppDatabase> db, CallLog &log) : ScanHistoryDao(std::move(db)), m_log(log) {}
    QCoro::Task<void> deleteAll() override
    {
        m_log.record(QStringLiteral("scan_history deleteAll"));
        co_await ScanHistoryDao::deleteAll();
    }

private:
    CallLog &m_log;
};

class LoggedDevices : public DevicesDao
{
public:
    LoggedDevices(std::shared_ptr<AppDatabase> db, CallLog &log) : DevicesDao(std::move(db)), m_log(log) {}
    QCoro::Task<void> deleteAll() override
    {
        m_log.record(QStringLiteral("devices deleteAll"));
        co_await DevicesDao::deleteAll();
    }

private:
    CallLog &m_log;
};

// Reads the single row of COUNT(*) through its alias n. The table name is concatenated into the
// SQL, so only the test's own constants are passed.
int rowCount(AppDatabase &db, const QString &table)
{
    return awaitTask(db.execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table))
        .rows.first()
        .value(QStringLiteral("n"))
        .toInt();
}

} // namespace

class TestAppSettingsController : public QObject
{
    Q_OBJECT

private:
    // A raw pointer, created in init and deleted at the end of cleanup.
    QTemporaryDir *m_dir = nullptr;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<EncryptionHelper> m_helper;
    // The logged objects hold references to this member; init assigns a new value to it rather
    // than replacing it, so those references stay valid.
    CallLog m_log;
    std::shared_ptr<LoggedPreferences> m_preferences;
    std::shared_ptr<LoggedStats> m_stats;
    std::shared_ptr<LoggedScans> m_scans;
    std::shared_ptr<LoggedDevices> m_devices;

    // Every call opens the same preferences.ini in this test's directory, so separate instances
    // share one stored state.
    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("preferences.ini")),
                                           QSettings::IniFormat);
    }

    // Replaces m_preferences on each call, while an earlier controller keeps its own shared
    // pointer. The history store gets the logged stats and scans, and the devices DAO is passed
    // separately.
    std::unique_ptr<AppSettingsController> newController()
    {
        m_preferences = std::make_shared<LoggedPreferences>(settings(), m_helper, m_log);
        return std::make_unique<AppSettingsController>(
            m_preferences, std::make_shared<HistoryStore>(m_stats, m_scans, m_db), m_devices);
    }

    // Uses the same file and the same helper (and so the same key), but bypasses the log. Values
    // can be seeded or checked without adding to the calls under test.
    std::unique_ptr<PreferencesService> plainPreferences() const
    {
        return std::make_unique<PreferencesService>(settings(), m_helper);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = new QTemporaryDir;
        // awaitTask blocks until the database has been opened.
        m_db = awaitTask(AppDatabase::open(m_dir->filePath(QStringLiteral("lanorix.db"))));
        m_helper = std::make_shared<EncryptionHelper>(std::make_unique<MemoryStorage>());
        // Clears both the calls and any failOn left by the previous test.
        m_log = CallLog();
        m_stats = std::make_shared<LoggedStats>(m_db, m_log);
        m_scans = std::make_shared<LoggedScans>(m_db, m_log);
        m_devices = std::make_shared<LoggedDevices>(m_db, m_log);
    }

    // The objects holding the database go first, then the database itself. The directory is
    // deleted last, after nothing uses its files.
    void cleanup()
    {
        m_preferences.reset();
        m_stats.reset();
        m_scans.reset();
        m_devices.reset();
        m_db.reset();
        delete m_dir;
    }

    // With nothing stored, load emits changed once and gives dark mode false, updates true,
    // onboarding false and no locale. A stored "en" later comes back as a Language with an empty
    // second part.
    void loadReadsDefaultsThenStoredValues()
    {
        auto controller = newController();
        QSignalSpy changed(controller.get(), &AppSettingsController::changed);
        awaitTask(controller->load());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller->darkMode(), false);
        QCOMPARE(controller->automaticUpdates(), true);
        QCOMPARE(controller->hasViewedOnboarding(), false);
        QCOMPARE(controller->locale(), std::nullopt);

        auto preferences = plainPreferences();
        awaitTask(preferences->setDarkModeToggle(true));
        awaitTask(preferences->setAutomaticUpdates(false));
        awaitTask(preferences->setHasViewedOnboarding());
        awaitTask(preferences->setLocale(QStringLiteral("en")));
        auto next = newController();
        awaitTask(next->load());
        QCOMPARE(next->darkMode(), true);
        QCOMPARE(next->automaticUpdates(), false);
        QCOMPARE(next->hasViewedOnboarding(), true);
        QCOMPARE(next->locale(), (Language{QStringLiteral("en"), QString()}));
    }

    // The column chooses the toggle: true tests dark mode, false tests automatic updates.
    void togglesWriteOnlyChanges_data()
    {
        QTest::addColumn<bool>("darkMode");
        QTest::newRow("dark mode") << true;
        QTest::newRow("automatic updates") << false;
    }

    void togglesWriteOnlyChanges()
    {
        QFETCH(bool, darkMode);
        auto controller = newController();
        awaitTask(controller->load());
        QSignalSpy changed(controller.get(), &AppSettingsController::changed);
        auto toggle = [&](bool value) {
            return darkMode ? controller->updateDarkModeToggle(value)
                            : controller->updateAutomaticUpdatesToggle(value);
        };
        const bool current = darkMode ? controller->darkMode() : controller->automaticUpdates();
        const QString write =
            darkMode ? QStringLiteral("setDarkModeToggle %1") : QStringLiteral("setAutomaticUpdates %1");

        // Setting the value already in effect writes nothing and emits nothing.
        awaitTask(toggle(current));
        QCOMPARE(changed.count(), 0);
        QVERIFY(m_log.calls.isEmpty());

        // The second identical call is a no-op. Starting from dark mode false, the log holds only
        // "setDarkModeToggle 1" and one change was emitted.
        awaitTask(toggle(!current));
        awaitTask(toggle(!current));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_log.calls, QStringList{write.arg(!current)});

        auto reread = plainPreferences();
        // The default passed is current, so the comparison succeeds only if !current was really
        // stored.
        QCOMPARE(darkMode ? awaitTask(reread->getDarkMode(current))
                          : awaitTask(reread->getAutomaticUpdates(current)),
                 !current);
    }

    // A failed write leaves the previous value in effect: the caller hears of the failure, the
    // listeners are told once (so a switch flipped by hand goes back) and a later unrelated change
    // does not bring the unsaved value in.
    void failedToggleGoesBack_data()
    {
        QTest::addColumn<bool>("darkMode");
        QTest::newRow("dark mode") << true;
        QTest::newRow("automatic updates") << false;
    }
    void failedToggleGoesBack()
    {
        QFETCH(bool, darkMode);
        auto controller = newController();
        awaitTask(controller->load());
        const auto value = [&] { return darkMode ? controller->darkMode() : controller->automaticUpdates(); };
        const bool before = value();
        QList<bool> seen;
        connect(controller.get(), &AppSettingsController::changed, this, [&] { seen << value(); });
        // Built from the same format the logged setter uses, so only the write of !before throws.
        // With before false this is "setDarkModeToggle 1".
        m_log.failOn =
            (darkMode ? QStringLiteral("setDarkModeToggle %1") : QStringLiteral("setAutomaticUpdates %1"))
                .arg(!before);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(darkMode ? controller->updateDarkModeToggle(!before)
                                                    : controller->updateAutomaticUpdatesToggle(!before)));
        QCOMPARE(value(), before);
        // One entry equal to before shows that changed was emitted once, after the value went
        // back.
        QCOMPARE(seen, QList<bool>{before});

        // An unrelated successful save must not carry the failed value with it.
        awaitTask(controller->completeOnboarding());
        QCOMPARE(value(), before);
        // A fresh load shows the failed value never reached the file.
        auto next = newController();
        awaitTask(next->load());
        QCOMPARE(darkMode ? next->darkMode() : next->automaticUpdates(), before);

        // The same change, once it can be stored, goes through.
        m_log.failOn.clear();
        awaitTask(darkMode ? controller->updateDarkModeToggle(!before)
                           : controller->updateAutomaticUpdatesToggle(!before));
        QCOMPARE(value(), !before);
    }

    // Works without a prior load: the flag is set, announced once and stored.
    void completeOnboardingIsSaved()
    {
        auto controller = newController();
        QSignalSpy changed(controller.get(), &AppSettingsController::changed);
        awaitTask(controller->completeOnboarding());
        QCOMPARE(controller->hasViewedOnboarding(), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(awaitTask(plainPreferences()->getHasViewedOnboarding()), true);
    }

    // updateLocale returns no task. The value and the signal are immediate, but the save happens
    // later, so the checks poll with QTRY.
    void languageIsSavedInTheBackground()
    {
        auto controller = newController();
        QSignalSpy changed(controller.get(), &AppSettingsController::changed);
        controller->updateLocale(Language{QStringLiteral("en"), QStringLiteral("US")});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller->locale(), (Language{QStringLiteral("en"), QStringLiteral("US")}));
        QTRY_COMPARE(m_log.calls, QStringList{QStringLiteral("setLocale en")});
        QTRY_COMPARE(awaitTask(plainPreferences()->getLocale()), QStringLiteral("en"));

        controller->updateLocale(Language{QStringLiteral("iw"), QString()});
        // The controller was given "iw" but the stored code is "he".
        QTRY_COMPARE(awaitTask(plainPreferences()->getLocale()), QStringLiteral("he"));

        controller->clearLocale();
        // This is the third change after the two updates. Clearing removes the key from the file
        // rather than writing an empty value.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(controller->locale(), std::nullopt);
        QTRY_VERIFY(!settings()->contains(PreferencesService::localeKey));
        auto next = newController();
        awaitTask(next->load());
        QCOMPARE(next->locale(), std::nullopt);
    }

    // The save throws inside the background work, yet nothing reaches the test and the new locale
    // stays in effect. The single log entry shows the save was attempted.
    void failedLanguageSaveIsNotReported()
    {
        auto controller = newController();
        m_log.failOn = QStringLiteral("setLocale es");
        controller->updateLocale(Language{QStringLiteral("es"), QString()});
        QCOMPARE(controller->locale(), (Language{QStringLiteral("es"), QString()}));
        QTRY_COMPARE(m_log.calls.size(), 1);
    }

    // Seeds every preference and a row in each table, plus a device_sessions row pointing at
    // device 1.
    void resetRunsInOrderAndKeepsTheLanguage()
    {
        {
            auto preferences = plainPreferences();
            awaitTask(preferences->setDarkModeToggle(true));
            awaitTask(preferences->setAutomaticUpdates(false));
            awaitTask(preferences->setHasViewedOnboarding());
            awaitTask(preferences->setLocale(QStringLiteral("es")));
            settings()->setValue(PreferencesService::recordListKey, QStringLiteral("[]"));
        }
        NetworkStat stat;
        stat.date = stat.createdAt = QStringLiteral("2025-03-07T14:05:09.123");
        awaitTask(m_stats->insertStat(stat));
        const QVariantMap scan{{QStringLiteral("date"), stat.date},
                               {QStringLiteral("ips"), QStringLiteral("10.0.0.1")}};
        awaitTask(m_scans->insert(scan));
        const QVariantMap device{{QStringLiteral("ip_address"), QStringLiteral("10.0.0.1")}};
        awaitTask(m_devices->insertOrUpdate(device));
        awaitTask(m_db->execute(QStringLiteral("INSERT INTO device_sessions (device_id) VALUES (1)")));

        auto controller = newController();
        awaitTask(controller->load());
        QSignalSpy changed(controller.get(), &AppSettingsController::changed);
        awaitTask(controller->resetApplication());

        // Expected order: the three table deletes, then the record list, then the defaults
        // rewritten, with onboarding cleared last. There is no locale call, because the language
        // is kept.
        QCOMPARE(m_log.calls, strings({"network_stats deleteAll", "scan_history deleteAll",
                                       "devices deleteAll", "clearRecords", "setDarkModeToggle 0",
                                       "setAutomaticUpdates 1", "clearHasViewedOnboarding"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller->darkMode(), false);
        QCOMPARE(controller->automaticUpdates(), true);
        QCOMPARE(controller->hasViewedOnboarding(), false);
        QCOMPARE(controller->locale(), (Language{QStringLiteral("es"), QString()}));

        QCOMPARE(rowCount(*m_db, QStringLiteral("network_stats")), 0);
        QCOMPARE(rowCount(*m_db, QStringLiteral("scan_history")), 0);
        QCOMPARE(rowCount(*m_db, QStringLiteral("devices")), 0);
        // The device_sessions row is still there after the reset.
        QCOMPARE(rowCount(*m_db, QStringLiteral("device_sessions")), 1);
        QVERIFY(!settings()->contains(PreferencesService::recordListKey));
        QVERIFY(!settings()->contains(PreferencesService::hasViewedOnboardingKey));
        auto preferences = plainPreferences();
        QCOMPARE(awaitTask(preferences->getDarkMode(true)), false);
        QCOMPARE(awaitTask(preferences->getAutomaticUpdates(false)), true);
        QCOMPARE(awaitTask(preferences->getLocale()), QStringLiteral("es"));
    }

    // The failure comes at the third delete. The earlier scan-history delete has already happened,
    // the record list is untouched, the in-memory dark mode stays true and no change is emitted.
    void failedResetStopsWhereItFailed()
    {
        awaitTask(m_scans->insert(
            {{QStringLiteral("date"), QStringLiteral("d")}, {QStringLiteral("ips"), QString()}}));
        settings()->setValue(PreferencesService::recordListKey, QStringLiteral("[]"));
        auto controller = newController();
        awaitTask(controller->updateDarkModeToggle(true));
        // Drops the setup's own write from the log.
        m_log.calls.clear();
        m_log.failOn = QStringLiteral("devices deleteAll");
        QSignalSpy changed(controller.get(), &AppSettingsController::changed);

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(controller->resetApplication()));
        QCOMPARE(rowCount(*m_db, QStringLiteral("scan_history")), 0);
        QVERIFY(settings()->contains(PreferencesService::recordListKey));
        QCOMPARE(controller->darkMode(), true);
        QCOMPARE(changed.count(), 0);
    }

    void setLanguageLoadsAndSaves()
    {
        // The catalogue reads the test fixtures. Pointing I18n at it is global, so it is detached
        // again before the test ends.
        TranslationCatalogue catalogue(QStringLiteral(LANORIX_TEST_FIXTURES "/i18n"));
        I18n::useCatalogue(&catalogue);
        auto controller = newController();

        // setLanguage loads the catalogue and updates the controller's locale in one call; the
        // save then follows in the background.
        I18n::setLanguage(*controller, QStringLiteral("en"));
        QCOMPARE(catalogue.languageCode(), QStringLiteral("en"));
        QCOMPARE(I18n::t(QStringLiteral("greeting")), QStringLiteral("Hello"));
        QCOMPARE(I18n::t(QStringLiteral("scanCompleted"), {{QStringLiteral("count"), 3}}),
                 QStringLiteral("3 devices found"));
        QCOMPARE(controller->locale(), (Language{QStringLiteral("en"), QString()}));
        QTRY_COMPARE(awaitTask(plainPreferences()->getLocale()), QStringLiteral("en"));

        // The test runs with LANGUAGE=es (set by CMake): the system language.
        I18n::setLanguage(*controller, QStringLiteral("system"));
        // "system" clears the stored locale while the catalogue loads the system language.
        QCOMPARE(controller->locale(), std::nullopt);
        QCOMPARE(catalogue.languageCode(), QStringLiteral("es"));
        QTRY_VERIFY(!settings()->contains(PreferencesService::localeKey));

        // With no catalogue, t returns the key itself.
        I18n::useCatalogue(nullptr);
        QCOMPARE(I18n::t(QStringLiteral("greeting")), QStringLiteral("greeting")); // nothing loaded yet
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestAppSettingsController)
#include "tst_app_settings_controller.moc"
