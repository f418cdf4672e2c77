// "Start at login": the XDG autostart entry, written, read back and removed in a folder of the
// test's own, with program paths that need quoting.
#include "core/platform/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestAutostartEntry : public QObject
{
    Q_OBJECT

private slots:
    void execLineQuotesThePath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/lanorix")
                               << QStringLiteral("Exec=\"/usr/bin/lanorix\"");
        QTest::newRow("spaces") << QStringLiteral("/home/ana/My Apps/lanorix")
                                << QStringLiteral("Exec=\"/home/ana/My Apps/lanorix\"");
        // Inside quotes " ` $ \ are escaped, and the backslashes doubled once more as a string value.
        QTest::newRow("reserved characters")
            << QStringLiteral("/opt/a\"b`c$d\\e/lanorix")
            << QStringLiteral("Exec=\"/opt/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e/lanorix\"");
        QTest::newRow("a field code")
            << QStringLiteral("/opt/100%/lanorix") << QStringLiteral("Exec=\"/opt/100%%/lanorix\"");
        QTest::newRow("a line break cannot start a line")
            << QStringLiteral("/opt/x\nHidden=true/lanorix")
            << QStringLiteral("Exec=\"/opt/x Hidden=true/lanorix\"");
    }
    void execLineQuotesThePath()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const QStringList lines = AutostartEntry::entryText(program).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(exec), qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        // No key of the program's path ever starts a line of its own.
        const auto hiding = [](const QString &line) { return line.startsWith(QLatin1String("Hidden=")); };
        QVERIFY(std::none_of(lines.cbegin(), lines.cend(), hiding));
    }

    void switchedOnAndOff()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("config/autostart"));
        AutostartEntry entry(folder, QStringLiteral("/usr/bin/lanorix"));
        QVERIFY(!entry.isEnabled());
        entry.setEnabled(true);
        QVERIFY(entry.isEnabled());
        QCOMPARE(entry.filePath(), folder + QStringLiteral("/lanorix.desktop"));
        QFile written(entry.filePath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()),
                 AutostartEntry::entryText(QStringLiteral("/usr/bin/lanorix")));
        written.close();
        entry.setEnabled(false);
        QVERIFY(!entry.isEnabled());
        QVERIFY(!QFile::exists(entry.filePath()));
        entry.setEnabled(false); // nothing to remove: no failure
    }

    // The desktop's own settings may keep the entry but switch it off.
    void anEntrySwitchedOffByTheDesktopIsOff()
    {
        QTemporaryDir dir;
        AutostartEntry entry(dir.path(), QStringLiteral("/usr/bin/lanorix"));
        QFile file(entry.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=lanorix\nHidden=true\n");
        file.close();
        QVERIFY(!entry.isEnabled());
    }

    void aFolderThatCannotBeWrittenSaysSo()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        AutostartEntry entry(blocker.fileName(), QStringLiteral("/usr/bin/lanorix"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, entry.setEnabled(true));
        QVERIFY(!entry.isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "tst_autostart_entry.moc"
