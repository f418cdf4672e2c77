// native_scan_subnet on a test LAN: the exact result text, batch edges, slow and lossy hosts, both
// ways of resolving in the process (packet socket, and the kernel's neighbour table without
// CAP_NET_RAW and without the ARP helper), devices that left, the progress calls, and the bounded
// result buffer. The helper's own way: tst_arp_helper.
#include "netprobe.h"
#include "netprobe_copy.h"
#include "test_lan.h"

#include <QProcess>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QList<QPair<double, double>> g_progress;

void recordProgress(double first, double fraction)
{
    g_progress.append({first, fraction});
}

bool runIp(const QStringList &arguments);

// The PC's link goes down at the first progress call, in the middle of the sweep.
QString g_cutNamespace;
bool g_cut = false;

void cutTheLink(double, double)
{
    if (!g_cut && !g_cutNamespace.isEmpty())
        g_cut = runIp({QStringLiteral("-n"), g_cutNamespace, QStringLiteral("link"), QStringLiteral("set"),
                       QStringLiteral("c0"), QStringLiteral("down")});
}

// Drops CAP_NET_RAW from the calling thread's effective set while it lives; threads it starts inherit
// that, so the library must fall back to the kernel's own ARP.
class WithoutRawSockets
{
public:
    WithoutRawSockets()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
        m_ok = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutRawSockets()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

QString expectedText(const QString &base, const QList<int> &hosts)
{
    QStringList entries;
    for (int n : hosts)
        entries
            << QStringLiteral("{\"ip\":\"%1.%2\",\"mac\":\"%3\"}").arg(base).arg(n).arg(TestLan::macOf(n));
    return QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool runIp(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("ip"), arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Without raw sockets the library would run the ARP helper that the build puts beside it (and as root
// it would be allowed to): a copy of the library with no helper beside it resolves through the kernel.
NetprobeCopy &withoutHelper()
{
    static NetprobeCopy copy(QStringLiteral(NETPROBE_LIBRARY));
    return copy;
}

QString sweep(const QString &netns, const QByteArray &base, bool rawSockets, sweep_progress_fn progress)
{
    NetnsScope scope(netns);
    if (!scope.ok())
        return QStringLiteral("<no namespace>");
    if (rawSockets)
        return QString::fromLatin1(native_scan_subnet(base.constData(), progress));
    if (!withoutHelper().ok())
        return withoutHelper().error();
    WithoutRawSockets drop;
    if (!drop.ok())
        return QStringLiteral("<cannot drop CAP_NET_RAW>");
    return withoutHelper().scan(base, progress);
}

} // namespace

class TstSubnetSweep : public QObject
{
    Q_OBJECT

    TestLan m_lan;
    // Hosts with an IP stack at the batch edges, two that answer after 150 ms, one that answers ARP only.
    const QList<int> m_answering{1, 5, 6, 7, 10, 64, 65, 128, 129, 192, 193, 254};

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TESTLAN_REQUIRE();
        TestLan::Options o;
        o.hosts = {1, 64, 65, 128, 129, 192, 193, 254};
        o.slowHosts = {5, 6};
        o.slowMs = 150;
        o.silentHosts = {7};
        QVERIFY2(m_lan.up(o), qPrintable(m_lan.error()));
    }

    void resultText_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<bool>("rawSockets");
        // Host 10 is the PC itself, listed with its own MAC like any other answer.
        QTest::newRow("packet socket") << QByteArrayLiteral("198.18.0") << true;
        QTest::newRow("trailing dot") << QByteArrayLiteral("198.18.0.") << true;
        QTest::newRow("kernel neighbour table") << QByteArrayLiteral("198.18.0") << false;
        QTest::newRow("kernel, trailing dot") << QByteArrayLiteral("198.18.0.") << false;
    }
    void resultText()
    {
        QFETCH(QByteArray, base);
        QFETCH(bool, rawSockets);
        g_progress.clear();
        const QString text = sweep(m_lan.pcNamespace(), base, rawSockets, recordProgress);
        QCOMPARE(text, expectedText(QStringLiteral("198.18.0"), m_answering));
        const QList<QPair<double, double>> expected{
            {0.0, 65 / 255.0}, {0.0, 129 / 255.0}, {0.0, 193 / 255.0}, {0.0, 1.0}};
        QCOMPARE(g_progress, expected);
    }

    void nothingAnswers_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::newRow("network without a route") << QByteArrayLiteral("198.19.7");
        QTest::newRow("empty base") << QByteArray();
        QTest::newRow("70 characters") << QByteArray(70, '1');
    }
    void nothingAnswers()
    {
        QFETCH(QByteArray, base);
        g_progress.clear();
        QCOMPARE(sweep(m_lan.pcNamespace(), base, true, recordProgress), QStringLiteral("[]"));
        QCOMPARE(g_progress.size(), 4);
        QCOMPARE(g_progress.last(), qMakePair(0.0, 1.0));
    }

    void nullCallbackAndSharedBuffer()
    {
        NetnsScope scope(m_lan.pcNamespace());
        QVERIFY(scope.ok());
        const char *first = native_scan_subnet("198.19.7", nullptr);
        QCOMPARE(QByteArray(first), QByteArrayLiteral("[]"));
        const char *second = native_scan_subnet("198.18.0", nullptr);
        // One buffer for every sweep: the first pointer now shows the second sweep's text.
        QCOMPARE(first, second);
        QCOMPARE(QString::fromLatin1(first), expectedText(QStringLiteral("198.18.0"), m_answering));
    }

    void lossyHostNeedsTheRetry_data()
    {
        QTest::addColumn<bool>("rawSockets");
        QTest::newRow("packet socket") << true;
        QTest::newRow("kernel neighbour table") << false;
    }
    void lossyHostNeedsTheRetry()
    {
        QFETCH(bool, rawSockets);
        TestLan lan;
        TestLan::Options o;
        o.lossyHosts = {40};
        o.lossyDrop = 1; // every first request of a pair is lost
        QVERIFY2(lan.up(o), qPrintable(lan.error()));
        QCOMPARE(sweep(lan.pcNamespace(), "198.18.0", rawSockets, nullptr),
                 expectedText(QStringLiteral("198.18.0"), {10, 40}));
    }

    void departedHostIsNotListed()
    {
        // Both hosts answer; then host 31 leaves the network. Later both entries of the PC's neighbour
        // table are stale (as hours after a sweep): the kernel must confirm each anew, so host 30 is
        // still found, host 31 not, on both ways of resolving.
        TestLan lan;
        TestLan::Options o;
        o.hosts = {30, 31};
        QVERIFY2(lan.up(o), qPrintable(lan.error()));
        QCOMPARE(sweep(lan.pcNamespace(), "198.18.0", false, nullptr),
                 expectedText(QStringLiteral("198.18.0"), {10, 30, 31}));
        QVERIFY(runIp({QStringLiteral("-n"), lan.lanNamespace(), QStringLiteral("link"),
                       QStringLiteral("del"), QStringLiteral("m31")}));
        for (const QString &host : {QStringLiteral("198.18.0.30"), QStringLiteral("198.18.0.31")})
            QVERIFY(runIp({QStringLiteral("-n"), lan.pcNamespace(), QStringLiteral("neigh"),
                           QStringLiteral("change"), host, QStringLiteral("dev"), QStringLiteral("c0"),
                           QStringLiteral("nud"), QStringLiteral("stale")}));
        const QString present = expectedText(QStringLiteral("198.18.0"), {10, 30});
        QCOMPARE(sweep(lan.pcNamespace(), "198.18.0", false, nullptr), present);
        QCOMPARE(sweep(lan.pcNamespace(), "198.18.0", true, nullptr), present);
    }

    void linkLostMidSweep_data()
    {
        QTest::addColumn<bool>("rawSockets");
        QTest::newRow("packet socket") << true;
        QTest::newRow("kernel neighbour table") << false;
    }
    void linkLostMidSweep()
    {
        // The first progress call comes once the first 64 addresses have settled, the silent ones after
        // every try: the silent addresses of the other batches still have tries to come then.
        QFETCH(bool, rawSockets);
        TestLan lan;
        TestLan::Options o;
        o.hosts = {1, 20, 150};
        QVERIFY2(lan.up(o), qPrintable(lan.error()));
        g_cutNamespace = lan.pcNamespace();
        g_cut = false;
        const QString text = sweep(lan.pcNamespace(), "198.18.0", rawSockets, cutTheLink);
        g_cutNamespace.clear();
        QVERIFY(g_cut);
        QCOMPARE(text, QStringLiteral("[]"));

        // With the link back, the next sweep finds everyone again.
        QVERIFY(runIp({QStringLiteral("-n"), lan.pcNamespace(), QStringLiteral("link"), QStringLiteral("set"),
                       QStringLiteral("c0"), QStringLiteral("up")}));
        QTRY_COMPARE_WITH_TIMEOUT(sweep(lan.pcNamespace(), "198.18.0", rawSockets, nullptr),
                                  expectedText(QStringLiteral("198.18.0"), {1, 10, 20, 150}), 10000);
    }

    void resultNeverOverflowsItsBuffer()
    {
        // inet_addr reads leading zeros as octal, so this 27-character base still names 198.18.0 and
        // 253 answering hosts make a text longer than the buffer.
        const QByteArray base = QByteArrayLiteral("0000000000000000306.022.000");
        QCOMPARE(base.size(), 27);
        TestLan lan;
        TestLan::Options o;
        for (int n = 1; n <= 254; ++n) {
            if (n != 10)
                o.hosts << n;
        }
        QVERIFY2(lan.up(o), qPrintable(lan.error()));
        const QString text = sweep(lan.pcNamespace(), base, true, nullptr);
        QVERIFY(text.size() < 16384);
        // Whole entries in order, as many as fit with the closing bracket and the terminator.
        QString expected = QStringLiteral("[");
        for (int n = 1; n <= 254; ++n) {
            const QString entry = QStringLiteral("%1{\"ip\":\"%2.%3\",\"mac\":\"%4\"}")
                                      .arg(expected.size() > 1 ? QStringLiteral(",") : QString())
                                      .arg(QString::fromLatin1(base))
                                      .arg(n)
                                      .arg(TestLan::macOf(n));
            if (expected.size() + entry.size() + 2 > 16384)
                break;
            expected += entry;
        }
        expected += QLatin1Char(']');
        QVERIFY(expected.size() > 16000);
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(TstSubnetSweep)
#include "tst_subnet_sweep.moc"
