// The stored form of an encrypted setting, apart from the credential store: values recorded with
// OpenSSL's command line (`openssl enc -aes-256-cbc`, key = the bytes 0 to 31) must read back, so a
// change of the format that would leave people's saved settings unreadable is caught here.
#include "core/security/security_errors.h"
#include "core/security/value_cipher.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray recordingKey()
{
    QByteArray key(ValueCipher::keySize, Qt::Uninitialized);
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i);
    return key;
}

QString fixture(const QString &name)
{
    QFile file(QStringLiteral(LANORIX_TEST_FIXTURES "/security/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromLatin1(file.readAll());
}

} // namespace

class TestValueCipher : public QObject
{
    Q_OBJECT

private slots:
    void recordedValuesReadBack_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("dark mode") << "stored_value_dark_mode.txt" << QStringLiteral("1");
        QTest::newRow("locale") << "stored_value_locale.txt" << QStringLiteral("en");
        QTest::newRow("text outside Latin-1") << "stored_value_text.txt" << QString::fromUtf8("ação ✓");
    }

    void recordedValuesReadBack()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        const QByteArray stored = ValueCipher::storedBytes(fixture(file));
        QCOMPARE(ValueCipher::decrypt(stored, recordingKey()), text);

        QByteArray otherKey = recordingKey();
        otherKey[0] = char(0xFF);
        QVERIFY_THROWS_EXCEPTION(EncryptionError, ValueCipher::decrypt(stored, otherKey));
    }
};

QTEST_GUILESS_MAIN(TestValueCipher)
#include "tst_value_cipher.moc"
