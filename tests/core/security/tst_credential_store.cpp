// The credential store's answers about the encryption key, from a real gnome-keyring in a private
// session (scripts/with-keyring): an entry that exists, one that never did or was deleted, a locked
// keyring whose unlock prompt is cancelled or cannot be shown, and no credential store at all. Only
// "no such entry" may lead to a new key; anything else must leave the stored key as it is.
#include "await_task.h"
#include "core/security/credential_store_adapter.h"
#include "core/security/encryption_helper.h"
#include "core/security/security_errors.h"
#include "test_keyring.h"

#include <QTest>

namespace {

// The real store, counting what is written to it.
class RecordingStorage : public SecureStorage
{
public:
    explicit RecordingStorage(const QString &service, int *writes) : m_store(service), m_writes(writes) {}
    QCoro::Task<std::optional<QString>> read(QString name) override { return m_store.read(name); }
    QCoro::Task<void> write(QString name, QString text) override
    {
        ++*m_writes;
        return m_store.write(name, text);
    }

private:
    CredentialStoreAdapter m_store;
    int *m_writes;
};

const QString keyName = EncryptionHelper::keyEntryName;
// A value of the right shape: 16 bytes of vector and one block, so decryption really needs the key.
const QString someValue = QString::fromLatin1(QByteArray(32, 'v').toBase64());

bool noStoreRun()
{
    return !qEnvironmentVariableIsEmpty("LANORIX_NO_SECRET_SERVICE") ||
           !qEnvironmentVariableIsEmpty("LANORIX_NO_CREDENTIAL_STORE");
}

// Why the read failed; nothing when it gave an answer.
std::optional<CredentialStoreError::Reason> failureOf(QCoro::Task<std::optional<QString>> read)
{
    try {
        awaitTask(std::move(read));
    } catch (const CredentialStoreError &error) {
        return error.reason();
    }
    return std::nullopt;
}

} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        const bool wanted = QByteArray(QTest::currentTestFunction()) == "withoutAStoreNothingIsWritten";
        if (wanted != noStoreRun())
            QSKIP(wanted ? "needs a run without a credential store"
                         : "this run has no credential store on purpose");
        if (!wanted && !TestKeyring::isPrivate())
            QSKIP("run through scripts/with-keyring (ctest does): never touches the user's own keyring");
    }

    void entryAnswers_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("remove");
        QTest::newRow("stored") << QStringLiteral("lanorix-stored") << true << false;
        QTest::newRow("never stored") << QStringLiteral("lanorix-never") << false << false;
        QTest::newRow("deleted") << QStringLiteral("lanorix-deleted") << true << true;
    }
    void entryAnswers()
    {
        QFETCH(QString, service);
        QFETCH(bool, write);
        QFETCH(bool, remove);
        CredentialStoreAdapter store(service);
        if (write)
            awaitTask(store.write(keyName, QStringLiteral("stored text")));
        if (remove)
            TestKeyring::deleteEntry(service, keyName);
        const std::optional<QString> expected =
            write && !remove ? std::optional<QString>(QStringLiteral("stored text")) : std::nullopt;
        QCOMPARE(awaitTask(store.read(keyName)), expected);
    }

    // No Secret Service on the bus, or no bus: reads and writes fail, and the helper neither
    // invents a key nor stores one.
    void withoutAStoreNothingIsWritten()
    {
        CredentialStoreAdapter store(QStringLiteral("lanorix-absent"));
        // QtKeychain tells this apart from a locked keyring only by its text ("Could not connect",
        // "org.freedesktop.secrets was not provided"): a failure, never "no such entry".
        QVERIFY(failureOf(store.read(keyName)));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(store.write(keyName, QStringLiteral("x"))));

        int writes = 0;
        EncryptionHelper helper(
            std::make_unique<RecordingStorage>(QStringLiteral("lanorix-absent"), &writes));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(helper.loadStoredKey()));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(helper.decryptText(someValue)));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(helper.encryptText(QStringLiteral("1"))));
        QCOMPARE(writes, 0);
    }

    // Runs last: the keyring's password is thrown away by scripts/with-keyring, so nothing in this
    // run can unlock it again. A locked entry must read as "locked", never as "not found" (which
    // would make a new key replace it as soon as the person unlocks the keyring).
    void lockedKeyringGivesNoKey_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("prompter");
        QTest::newRow("unlock prompt cancelled") << QStringLiteral("lanorix-locked-cancelled") << true;
        QTest::newRow("no prompt can be shown") << QStringLiteral("lanorix-locked-no-prompt") << false;
    }
    void lockedKeyringGivesNoKey()
    {
        QFETCH(QString, service);
        QFETCH(bool, prompter);
        static bool locked = false;
        if (!locked) {
            for (const char *each : {"lanorix-locked-cancelled", "lanorix-locked-no-prompt"})
                awaitTask(
                    CredentialStoreAdapter(QString::fromLatin1(each)).write(keyName, QStringLiteral("old")));
            TestKeyring::lock();
            locked = true;
        }
        QVERIFY(TestKeyring::isLocked());
        const QStringList entry = TestKeyring::items(service, keyName, true);
        QCOMPARE(entry.size(), 1);
        const quint64 modified = TestKeyring::modified(entry.first());

        // Without a prompter of ours, the keyring's own cannot open a window here (no display).
        std::unique_ptr<CancellingPrompter> cancelling;
        if (prompter) {
            cancelling = std::make_unique<CancellingPrompter>();
            QVERIFY(cancelling->isRegistered());
        }
        CredentialStoreAdapter store(service);
        QCOMPARE(failureOf(store.read(keyName)), std::optional(CredentialStoreError::Reason::Locked));
        if (cancelling)
            QVERIFY(cancelling->cancelled() >= 1);

        int writes = 0;
        EncryptionHelper helper(std::make_unique<RecordingStorage>(service, &writes));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(helper.decryptText(someValue)));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, awaitTask(helper.encryptText(QStringLiteral("1"))));
        QCOMPARE(writes, 0);

        QCOMPARE(TestKeyring::items(service, keyName, true), entry);
        QCOMPARE(TestKeyring::items(service, keyName, false), QStringList());
        QCOMPARE(TestKeyring::modified(entry.first()), modified);
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
