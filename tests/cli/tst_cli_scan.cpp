// lanorix-cli scan on a test LAN, run by a normal user (no capability) from an installation whose ARP
// helper holds CAP_NET_RAW: every host with its own MAC (a late one and one that drops the first
// request included), the gateway named, the helper's way taken, and the scan and the devices stored
// where the other commands (and the window) read them.
#include "cli_process.h"
#include "netprobe_copy.h"
#include "test_lan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

using Run = CliRun;

} // namespace

class TstCliScan : public QObject
{
    Q_OBJECT

    TestLan m_lan;
    QTemporaryDir m_home;
    QString m_cli;
    std::unique_ptr<NetprobeCopy> m_installation;

    Run cli(const QStringList &arguments) const
    {
        return runCli(m_lan.pcCommandAsNormalUser(QStringList{m_cli} + arguments),
                      cliEnvironment(m_home.path(), QStringLiteral("en_US.UTF-8")));
    }

private slots:
    void initTestCase()
    {
        TESTLAN_REQUIRE();
        if (QStandardPaths::findExecutable(QStringLiteral("setcap"), {QStringLiteral("/usr/sbin")}).isEmpty())
            QSKIP("needs setcap (libcap2-bin)");
        // The program, its library and the helper side by side, as a portable copy holds them.
        m_installation = std::make_unique<NetprobeCopy>(QStringLiteral(NETPROBE_LIBRARY));
        m_installation->addHelper(QStringLiteral(ARP_HELPER), true);
        m_cli = m_installation->addProgram(QStringLiteral(LANORIX_CLI));
        QVERIFY2(m_installation->ok(), qPrintable(m_installation->error()));
        QVERIFY(::chown(QFile::encodeName(m_home.path()).constData(), TestLan::normalUser,
                        TestLan::normalUser) == 0);

        QVERIFY2(m_lan.up(TestLan::Options::lateAndLossy()), qPrintable(m_lan.error()));
    }

    void scanAsANormalUser()
    {
        const Run scan = cli({QStringLiteral("scan"), QStringLiteral("--json")});
        QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
        QJsonArray expected;
        for (int n : {1, 10, 20, 30, 40, 254})
            expected.append(
                QJsonObject{{QStringLiteral("ip"), TestLan::hostAddress(n)},
                            {QStringLiteral("mac"), TestLan::macOf(n)},
                            {QStringLiteral("name"), n == 1 ? QStringLiteral("Roteador") : QString()}});
        QCOMPARE(QJsonDocument::fromJson(scan.out.toUtf8()).array(), expected);
        // Found by the helper's ARP requests: the kernel never had to resolve a host.
        QProcess neighbours;
        neighbours.start(QStringLiteral("ip"),
                         {QStringLiteral("-n"), m_lan.pcNamespace(), QStringLiteral("-4"),
                          QStringLiteral("neigh"), QStringLiteral("show"), TestLan::hostAddress(20)});
        QVERIFY(neighbours.waitForFinished(10000));
        QCOMPARE(neighbours.readAllStandardOutput(), QByteArray());

        // Stored as the window stores a scan.
        const Run scans = cli({QStringLiteral("history"), QStringLiteral("scan"), QStringLiteral("--json")});
        QCOMPARE(scans.exitCode, 0);
        const QJsonArray stored = QJsonDocument::fromJson(scans.out.toUtf8()).array();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[QStringLiteral("ips")].toString(),
                 QStringLiteral("198.18.0.1,198.18.0.10,198.18.0.20,198.18.0.30,198.18.0.40,198.18.0.254"));
        QCOMPARE(stored.first()[QStringLiteral("device_count")].toInt(), 6);
        const Run devices = cli({QStringLiteral("devices"), QStringLiteral("--csv")});
        QCOMPARE(devices.exitCode, 0);
        const QStringList rows = devices.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(rows.size(), 7);
        QVERIFY2(rows.at(1).startsWith(QStringLiteral("1,198.18.0.1,02:18:00:00:00:01,,Roteador,")),
                 qPrintable(rows.at(1)));
    }
};

QTEST_GUILESS_MAIN(TstCliScan)
#include "tst_cli_scan.moc"
