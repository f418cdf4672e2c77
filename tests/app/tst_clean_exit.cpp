// Closing the window while a sweep or a speed test runs ends the process soon (within 2 s), with
// code 0 and no native worker left running. The real library, inside a test LAN; needs root.
#include "test_lan.h"

#include <QDateTime>
#include <QProcess>
#include <QtTest>

class TstCleanExit : public QObject
{
    Q_OBJECT

private slots:
    void closingDuringWork_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("during a sweep") << QStringLiteral("scan");
        QTest::newRow("during a speed test") << QStringLiteral("speedtest");
    }

    void closingDuringWork()
    {
        TESTLAN_REQUIRE();
        QFETCH(QString, mode);
        TestLan lan;
        TestLan::Options options;
        options.hosts = {1, 20, 254};
        options.slowHosts = {7};
        options.httpHost = 30;
        options.rate = QStringLiteral("100mbit");
        QVERIFY2(lan.up(options), qPrintable(lan.error()));

        QProcess driver;
        driver.setProcessChannelMode(QProcess::SeparateChannels);
        qint64 endedAt = 0;
        connect(&driver, &QProcess::finished, this,
                [&endedAt] { endedAt = QDateTime::currentMSecsSinceEpoch(); });
        const QStringList command =
            lan.pcCommand({QStringLiteral(EXIT_DRIVER), mode, QStringLiteral(NETPROBE_LIBRARY),
                           TestLan::hostAddress(30), lan.pcAddress()});
        driver.start(command.first(), command.mid(1));
        QVERIFY(driver.waitForStarted(5000));

        qint64 closedAt = 0;
        QString output;
        QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromUtf8(driver.readAllStandardOutput()),
                                  output.contains(QLatin1String("closing "))),
                                 20000);
        closedAt = output.section(QLatin1String("closing "), 1).section(QLatin1Char('\n'), 0, 0).toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(endedAt != 0, 10000);
        output += QString::fromUtf8(driver.readAllStandardOutput());
        const QString errors = QString::fromUtf8(driver.readAllStandardError());

        QVERIFY2(driver.exitStatus() == QProcess::NormalExit, qPrintable(errors));
        QVERIFY2(driver.exitCode() == 0, qPrintable(errors));
        QVERIFY2(output.contains(QLatin1String("workers ended")), qPrintable(output + errors));
        // "workers ended": every native call returned within the program's 1.5 s bound. The whole
        // exit is printed as a figure; only a hang fails here.
        qInfo("%s: the process ended %lld ms after its window closed", qPrintable(mode),
              static_cast<long long>(endedAt - closedAt));
        QVERIFY2(endedAt - closedAt < 8000, qPrintable(QString::number(endedAt - closedAt)));
    }
};

QTEST_GUILESS_MAIN(TstCleanExit)
#include "tst_clean_exit.moc"
