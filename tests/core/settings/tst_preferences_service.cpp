#include "await_task.h"
#include "core/security/credential_store_adapter.h"
#include "core/security/encryption_helper.h"
#include "core/security/security_errors.h"
#include "core/security/value_cipher.h"
#include "core/settings/preferences_service.h"
#include "small_disk.h"
#include "test_keyring.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Runs against the real credential store that scripts/with-keyring starts for this test; two more runs
// (no Secret Service on the bus, no bus at all) check what happens when there is none.
class TestPreferencesService : public QObject
{
    Q_OBJECT

private:
    // Owned here rather than freed in cleanup(): a test skipped in init() never reaches cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_service;
    int m_run = 0;

    QString iniPath() const { return m_dir->filePath(QStringLiteral("preferences.ini")); }

    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat);
    }

    std::shared_ptr<EncryptionHelper> newHelper() const
    {
        return std::make_shared<EncryptionHelper>(std::make_unique<CredentialStoreAdapter>(m_service));
    }

    std::unique_ptr<PreferencesService> newService(std::shared_ptr<EncryptionHelper> helper = {}) const
    {
        return std::make_unique<PreferencesService>(settings(), helper ? helper : newHelper());
    }

    std::optional<QString> storedKey() const
    {
        CredentialStoreAdapter store(m_service);
        return awaitTask(store.read(EncryptionHelper::keyEntryName));
    }

    QVariant stored(const QString &key) const { return settings()->value(key); }

    bool storeAvailable() const
    {
        return qEnvironmentVariableIsEmpty("LANORIX_NO_CREDENTIAL_STORE") &&
               qEnvironmentVariableIsEmpty("LANORIX_NO_SECRET_SERVICE");
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A service name per test function: every test starts without a key.
        m_service = QStringLiteral("lanorix-test-%1").arg(++m_run);
        if (QByteArray(QTest::currentTestFunction()) == "unavailableStoreFailsSetters")
            return;
        if (!storeAvailable())
            QSKIP("this run has no credential store on purpose");
        if (qEnvironmentVariableIsEmpty("LANORIX_PRIVATE_KEYRING"))
            QSKIP("run through scripts/with-keyring (ctest does): never writes to the user's own keyring");
    }

    void cleanup() { m_dir.reset(); }

    void freshProfileYieldsDefaultsWithoutCreatingAKey()
    {
        auto service = newService();
        awaitTask(service->checkCredentialStore());
        QCOMPARE(awaitTask(service->getDarkMode(false)), false);
        QCOMPARE(awaitTask(service->getDarkMode(true)), true);
        QCOMPARE(awaitTask(service->getAutomaticUpdates(true)), true);
        QCOMPARE(awaitTask(service->getHasViewedOnboarding()), false);
        QCOMPARE(awaitTask(service->getLocale()), std::nullopt);
        QCOMPARE(storedKey(), std::nullopt);
        QCOMPARE(service->status().problem, PreferencesProblem::None);

        awaitTask(service->setLocale(QStringLiteral("en")));
        const std::optional<QString> key = storedKey();
        QVERIFY(key);
        QCOMPARE(key->size(), 44);
        QCOMPARE(QByteArray::fromBase64(key->toLatin1()).size(), 32);
        QCOMPARE(awaitTask(service->getLocale()), QStringLiteral("en"));
        // Nothing in the preferences store is readable without the key.
        QVERIFY(!QFile(iniPath()).open(QIODevice::ReadOnly) || !QFile(iniPath()).readAll().contains("=en"));
    }

    void valuesAreEncryptedFreshEachTime()
    {
        auto helper = newHelper();
        auto service = newService(helper);
        awaitTask(service->setDarkModeToggle(true));
        const QString first = stored(PreferencesService::darkModeKey).toString();
        awaitTask(service->setDarkModeToggle(true));
        const QString second = stored(PreferencesService::darkModeKey).toString();

        QCOMPARE(first.size(), 44);
        QVERIFY(first != second);
        QCOMPARE(awaitTask(helper->decryptText(first)), QStringLiteral("1"));
        QCOMPARE(awaitTask(helper->decryptText(second)), QStringLiteral("1"));
        QCOMPARE(awaitTask(newService()->getDarkMode(false)), true);

        awaitTask(service->setAutomaticUpdates(false));
        awaitTask(service->setHasViewedOnboarding());
        auto reread = newService();
        QCOMPARE(awaitTask(reread->getAutomaticUpdates(true)), false);
        QCOMPARE(awaitTask(reread->getHasViewedOnboarding()), true);

        // Text outside Latin-1 survives the round trip.
        QCOMPARE(awaitTask(helper->decryptText(awaitTask(helper->encryptText(QStringLiteral("ação ✓"))))),
                 QStringLiteral("ação ✓"));
    }

    void unreadableValuesYieldDefaults_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("16 bytes") << QVariant(QString::fromLatin1(QByteArray(16, 'k').toBase64()))
                                  << QStringLiteral("Ciphertext inválido: tamanho insuficiente.");
        QTest::newRow("empty") << QVariant(QString())
                               << QStringLiteral("Ciphertext inválido: tamanho insuficiente.");
        QTest::newRow("not base64") << QVariant(QStringLiteral("%%%%")) << QString();
        QTest::newRow("bad padding") << QVariant(QString::fromLatin1(QByteArray(48, 'k').toBase64()))
                                     << QString();
        QTest::newRow("not a block") << QVariant(QString::fromLatin1(QByteArray(40, 'k').toBase64()))
                                     << QString();
    }

    void unreadableValuesYieldDefaults()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        auto helper = newHelper();
        awaitTask(helper->encryptText(QStringLiteral("x"))); // a key exists, so decryption is really tried
        if (!error.isEmpty()) {
            try {
                awaitTask(helper->decryptText(value.toString()));
                QFAIL("decryption should fail");
            } catch (const EncryptionError &e) {
                QCOMPARE(QString::fromUtf8(e.what()), error);
            }
        } else {
            QVERIFY_THROWS_EXCEPTION(EncryptionError, awaitTask(helper->decryptText(value.toString())));
        }

        for (const QString &key : {PreferencesService::darkModeKey, PreferencesService::automaticUpdatesKey,
                                   PreferencesService::hasViewedOnboardingKey, PreferencesService::localeKey})
            settings()->setValue(key, value);
        auto service = newService(helper);
        QCOMPARE(awaitTask(service->getDarkMode(true)), true);
        QCOMPARE(awaitTask(service->getDarkMode(false)), false);
        QCOMPARE(awaitTask(service->getAutomaticUpdates(true)), true);
        QCOMPARE(awaitTask(service->getHasViewedOnboarding()), false);
        QCOMPARE(awaitTask(service->getLocale()), std::nullopt);
    }

    void shortValueDoesNotTouchTheKey()
    {
        auto helper = newHelper();
        QVERIFY_THROWS_EXCEPTION(EncryptionError, awaitTask(helper->decryptText(
                                                      QString::fromLatin1(QByteArray(16, 'k').toBase64()))));
        QCOMPARE(storedKey(), std::nullopt);
    }

    // An older release wrote dark mode as a plain boolean; the store hands it back as a boolean while
    // cached, or as the text "true"/"false" once read from disk.
    void olderPlainDarkModeIsConvertedToEncrypted_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("fromDisk");
        QTest::newRow("true in memory") << true << false;
        QTest::newRow("false in memory") << false << false;
        QTest::newRow("true from disk") << true << true;
        QTest::newRow("false from disk") << false << true;
    }

    void olderPlainDarkModeIsConvertedToEncrypted()
    {
        QFETCH(bool, value);
        QFETCH(bool, fromDisk);
        auto helper = newHelper();
        if (fromDisk) {
            QFile file(iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[General]\nsettings_dark_mode=") + (value ? "true" : "false") + "\n");
        }
        std::unique_ptr<QSettings> store = settings();
        if (fromDisk)
            QCOMPARE(store->value(PreferencesService::darkModeKey).typeId(), QMetaType::QString);
        else
            store->setValue(PreferencesService::darkModeKey, value);
        PreferencesService service(std::move(store), helper);

        QCOMPARE(awaitTask(service.getDarkMode(!value)), value);
        const QVariant rewritten = stored(PreferencesService::darkModeKey);
        QCOMPARE(rewritten.typeId(), QMetaType::QString);
        QCOMPARE(awaitTask(helper->decryptText(rewritten.toString())),
                 value ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(awaitTask(newService()->getDarkMode(!value)), value);
    }

    void lostKeyResetsSettingsToDefaults()
    {
        {
            auto service = newService();
            awaitTask(service->setDarkModeToggle(true));
            awaitTask(service->setAutomaticUpdates(false));
            awaitTask(service->setHasViewedOnboarding());
            awaitTask(service->setLocale(QStringLiteral("es")));
        }
        const std::optional<QString> oldKey = storedKey();
        QVERIFY(oldKey);
        TestKeyring::deleteEntry(m_service, EncryptionHelper::keyEntryName);
        QCOMPARE(storedKey(), std::nullopt);

        auto service = newService();
        awaitTask(service->checkCredentialStore());
        QCOMPARE(service->status().problem, PreferencesProblem::None);
        QCOMPARE(awaitTask(service->getDarkMode(false)), false);
        // The person hears that their settings are gone, not only the log.
        QCOMPARE(service->status().problem, PreferencesProblem::Unreadable);
        QVERIFY(service->status().detail.startsWith(PreferencesService::darkModeKey));
        const std::optional<QString> newKey = storedKey();
        QVERIFY(newKey); // created by the first read of a stored value
        QVERIFY(*newKey != *oldKey);
        QCOMPARE(awaitTask(service->getAutomaticUpdates(true)), true);
        QCOMPARE(awaitTask(service->getHasViewedOnboarding()), false);
        QCOMPARE(awaitTask(service->getLocale()), std::nullopt);

        // The next write stores a value under the new key.
        awaitTask(service->setLocale(QStringLiteral("pt")));
        QCOMPARE(awaitTask(newService()->getLocale()), QStringLiteral("pt"));
    }

    // Two values encrypted at once on a fresh profile share one new key.
    void concurrentFirstUseCreatesOneKey()
    {
        auto helper = newHelper();
        auto first = helper->encryptText(QStringLiteral("a"));
        auto second = helper->encryptText(QStringLiteral("b"));
        const QString a = awaitTask(std::move(first));
        const QString b = awaitTask(std::move(second));
        auto reader = newHelper(); // reads the key from the store, not from the cache
        QCOMPARE(awaitTask(reader->decryptText(a)), QStringLiteral("a"));
        QCOMPARE(awaitTask(reader->decryptText(b)), QStringLiteral("b"));
    }

    void removalsLeaveOtherValues()
    {
        auto service = newService();
        awaitTask(service->setLocale(QStringLiteral("en")));
        awaitTask(service->setHasViewedOnboarding());
        settings()->setValue(PreferencesService::recordListKey, QStringLiteral("[]"));

        awaitTask(service->clearRecords());
        awaitTask(service->clearHasViewedOnboarding());
        QVERIFY(!settings()->contains(PreferencesService::recordListKey));
        QVERIFY(!settings()->contains(PreferencesService::hasViewedOnboardingKey));
        QCOMPARE(awaitTask(service->getLocale()), QStringLiteral("en"));
        awaitTask(service->removeLocale());
        QVERIFY(!settings()->contains(PreferencesService::localeKey));
    }

    // Without a credential store nothing is stored, in the clear or otherwise, and reads give defaults.
    void unavailableStoreFailsSetters()
    {
        if (storeAvailable())
            QSKIP("needs the run without a credential store");
        std::unique_ptr<QSettings> store = settings();
        store->setValue(PreferencesService::automaticUpdatesKey,
                        QString::fromLatin1(QByteArray(48, 'k').toBase64()));
        store->sync();
        auto service = newService();
        // Known at start-up, even on a profile with nothing stored yet.
        awaitTask(service->checkCredentialStore());
        QCOMPARE(service->status().problem, PreferencesProblem::KeyringUnavailable);
        QVERIFY(!service->status().detail.isEmpty());
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(service->setDarkModeToggle(true)));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(service->setLocale(QStringLiteral("en"))));
        QVERIFY(!settings()->contains(PreferencesService::darkModeKey));
        QVERIFY(!settings()->contains(PreferencesService::localeKey));
        QCOMPARE(awaitTask(service->getAutomaticUpdates(true)), true);
        QCOMPARE(awaitTask(service->getDarkMode(false)), false);
        QCOMPARE(service->status().problem, PreferencesProblem::KeyringUnavailable);
    }

    // A full disk while starting: the older plain dark-mode value cannot be rewritten encrypted. The
    // program starts with it all the same, and the failure is kept for the person to hear about.
    void fullDiskDoesNotStopStartUp()
    {
        SmallDisk disk(64 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(SmallDisk::unavailableReason()));
        const QString ini = disk.filePath(QStringLiteral("preferences.ini"));
        {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nsettings_dark_mode=true\n");
        }
        QVERIFY(disk.fill());
        PreferencesService service(std::make_unique<QSettings>(ini, QSettings::IniFormat), newHelper());

        QCOMPARE(awaitTask(service.getDarkMode(false)), true);
        QCOMPARE(service.status().problem, PreferencesProblem::NotSaved);
        QVERIFY2(service.status().detail.contains(ini), qPrintable(service.status().detail));
        // Later saves fail as loudly as any other failed save.
        try {
            awaitTask(service.setLocale(QStringLiteral("en")));
            QFAIL("the save should fail on a full disk");
        } catch (const std::runtime_error &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("disk may be full")),
                     error.what());
        }
    }

    // The keyring's daemon killed while the program runs (alone in a run of its own: the keyring is
    // gone for the rest of it). The key read at start-up keeps serving: what was loaded reads the
    // same and a change is saved under the same key. A first save, which needs the keyring to create
    // a key, fails in bounded time as the keyring's failure, and nothing is stored.
    void keyringDaemonKilled()
    {
        if (qEnvironmentVariableIsEmpty("LANORIX_KILL_KEYRING"))
            QSKIP("runs alone (tst_preferences_service_keyring_killed): it kills the run's keyring");
        {
            auto first = newService();
            awaitTask(first->setDarkModeToggle(true));
        }
        const std::optional<QString> key = storedKey();
        QVERIFY(key);
        // Both as the program starts: the one with a key loads it.
        auto started = newService();
        awaitTask(started->checkCredentialStore());
        QCOMPARE(awaitTask(started->getDarkMode(false)), true);
        const QString freshIni = m_dir->filePath(QStringLiteral("fresh.ini"));
        PreferencesService fresh(std::make_unique<QSettings>(freshIni, QSettings::IniFormat),
                                 std::make_shared<EncryptionHelper>(std::make_unique<CredentialStoreAdapter>(
                                     m_service + QStringLiteral("-fresh"))));
        awaitTask(fresh.checkCredentialStore());
        QCOMPARE(fresh.status().problem, PreferencesProblem::None);

        TestKeyring::killDaemon();
        // A keyring the bus starts again comes up locked and asks to be unlocked: nobody answers.
        CancellingPrompter prompter;
        QCOMPARE(awaitTask(started->getDarkMode(false)), true);
        awaitTask(started->setLocale(QStringLiteral("es")));
        // Under the key the keyring keeps, so the next start reads it.
        QCOMPARE(
            ValueCipher::decrypt(ValueCipher::storedBytes(stored(PreferencesService::localeKey).toString()),
                                 ValueCipher::decodeKey(*key)),
            QStringLiteral("es"));

        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(fresh.setDarkModeToggle(true)));
        QVERIFY(!QSettings(freshIni, QSettings::IniFormat).contains(PreferencesService::darkModeKey));
        QCOMPARE(awaitTask(fresh.getDarkMode(false)), false);
    }

    // Runs last: the keyring cannot be unlocked again in this run (its password is thrown away).
    // Settings stored under the key read as defaults while the keyring stays locked; nothing stored is
    // rewritten, the key is kept, and the person is asked to unlock once for reading, again for a save.
    void lockedKeyringKeepsEverything()
    {
        {
            auto service = newService();
            awaitTask(service->setDarkModeToggle(true));
            awaitTask(service->setLocale(QStringLiteral("es")));
        }
        const QVariant darkMode = stored(PreferencesService::darkModeKey);
        const QVariant locale = stored(PreferencesService::localeKey);
        TestKeyring::lock();
        const QStringList key = TestKeyring::items(m_service, EncryptionHelper::keyEntryName, true);
        QCOMPARE(key.size(), 1);
        const quint64 modified = TestKeyring::modified(key.first());

        CancellingPrompter prompter;
        QVERIFY(prompter.isRegistered());
        auto service = newService();
        awaitTask(service->checkCredentialStore());
        QCOMPARE(service->status().problem, PreferencesProblem::KeyringUnavailable);
        QCOMPARE(prompter.cancelled(), 1);
        QCOMPARE(awaitTask(service->getDarkMode(false)), false);
        QCOMPARE(awaitTask(service->getAutomaticUpdates(true)), true);
        QCOMPARE(awaitTask(service->getLocale()), std::nullopt);
        QCOMPARE(prompter.cancelled(), 1);

        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(service->setDarkModeToggle(false)));
        QCOMPARE(prompter.cancelled(), 2);
        QCOMPARE(stored(PreferencesService::darkModeKey), darkMode);
        QCOMPARE(stored(PreferencesService::localeKey), locale);
        QCOMPARE(TestKeyring::items(m_service, EncryptionHelper::keyEntryName, true), key);
        QCOMPARE(TestKeyring::items(m_service, EncryptionHelper::keyEntryName, false), QStringList());
        QCOMPARE(TestKeyring::modified(key.first()), modified);
    }
};

int main(int argc, char **argv)
{
    // Before any thread exists (see SmallDisk); without root the full-disk test skips.
    SmallDisk::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    TestPreferencesService test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_preferences_service.moc"
