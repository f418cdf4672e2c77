// The binding's loading rule, against stand-in libraries named by their absolute paths; nothing
// here touches a network.
#include "core/native/native_functions.h"
#include "measurement_test_basics.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Each test function runs in a fresh temporary directory that is handed to WorkingDirectory, so
// libraries copied there by one test are gone before the next one starts.
class TstNativeBinding : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths locations at test folders, so nothing here reads or writes
    // the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_workDir->isValid());
        m_cwd = std::make_unique<WorkingDirectory>(m_workDir->path());
        QVERIFY(m_cwd->ok());
    }

    void cleanup()
    {
        // This is the reverse of init's order: WorkingDirectory is released while the directory it
        // was given still exists.
        m_cwd.reset();
        m_workDir.reset();
    }

    // The expected number is the host's length in UTF-8 bytes: "ação" has four characters, but ç
    // and ã take two bytes each, giving 6; a null QString gives 0.
    void passesTextsAsUtf8_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<double>("bytes");
        QTest::newRow("ascii") << QStringLiteral("abc") << 3.0;
        QTest::newRow("non-ascii as utf-8") << QStringLiteral("ação") << 6.0;
        QTest::newRow("empty") << QString() << 0.0;
    }
    void passesTextsAsUtf8()
    {
        QFETCH(QString, host);
        QFETCH(double, bytes);
        NativeFunctions native(QStringLiteral(FAKE_NETPROBE));
        // The test expects the library at FAKE_NETPROBE to return the byte count of the text it
        // received, so any other encoding of the host would show up as a different number.
        QCOMPARE(native.measureLatency(host, 0), bytes);
    }

    // A library lying in the working directory (a downloaded folder, say) is never loaded: not by
    // its bare name, not where an old build tree kept it.
    void neverLoadsFromTheWorkingDirectory()
    {
        for (const QString &relative :
             {QStringLiteral("libnetprobe.so"), QStringLiteral("netprobe.dll"),
              QStringLiteral("build/libnetprobe.so"),
              QStringLiteral("build/windows/x64/native_build/Debug/netprobe.dll")}) {
            // Copies go under both platforms' bare names and under two build-tree paths, with each
            // parent folder created first.
            const QString target = QDir(m_workDir->path()).filePath(relative);
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QVERIFY(QFile::copy(QStringLiteral(FAKE_NETPROBE), target));
        }
        // Even with all those copies present, the search names only the file beside the
        // executable, as an absolute path.
        const QString expected =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libnetprobe.so"));
        QCOMPARE(NativeFunctions::_searchLibraryPath(), expected);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Erro ao carregar biblioteca nativa: ")));
        // Nothing lies at that path, so the default constructor logs the expected debug line and
        // throws NativeLibraryError.
        QVERIFY_THROWS_EXCEPTION(NativeLibraryError, NativeFunctions());
        for (const QString &relative :
             {QStringLiteral("libnetprobe.so"), QStringLiteral("./libnetprobe.so")}) {
            // A relative name, bare or starting with ./, throws with a message containing "not an
            // absolute".
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                                 "^Erro ao carregar biblioteca nativa: not an absolute")));
            QVERIFY_THROWS_EXCEPTION(NativeLibraryError, NativeFunctions{relative});
        }
    }

    // The program's own folder first; an installation's library folder when the program's folder has none.
    void searchOrder_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        const QString beside = QStringLiteral("bin/libnetprobe.so");
        const QString installed = QStringLiteral("lib/lanorix/libnetprobe.so");
        QTest::newRow("beside the program") << QStringList{beside} << beside;
        QTest::newRow("both: beside wins") << QStringList{beside, installed} << beside;
        QTest::newRow("installed") << QStringList{installed} << installed;
        QTest::newRow("none: the expected place") << QStringList{} << beside;
    }
    void searchOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        const QDir root(m_workDir->path());
        // bin always exists because it stands for the program's folder, even in the row that
        // copies nothing.
        QVERIFY(root.mkpath(QStringLiteral("bin")));
        for (const QString &relative : std::as_const(present)) {
            QVERIFY(root.mkpath(QFileInfo(relative).path()));
            QVERIFY(QFile::copy(QStringLiteral(FAKE_NETPROBE), root.filePath(relative)));
        }
        // With root/bin as the program folder, the "installed" row expects
        // root/lib/lanorix/libnetprobe.so, beside bin rather than inside it; with no copies at all
        // the answer is still root/bin/libnetprobe.so.
        QCOMPARE(NativeFunctions::_searchLibraryPathIn(root.filePath(QStringLiteral("bin"))),
                 root.filePath(expected));
    }

private:
    // Both are created in init and dropped in cleanup, so each test function gets its own pair.
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<WorkingDirectory> m_cwd;
};

QTEST_GUILESS_MAIN(TstNativeBinding)
#include "tst_native_binding.moc"
