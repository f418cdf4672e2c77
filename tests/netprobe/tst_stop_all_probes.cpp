// stop_all_probes against every kind of call while it runs on a test LAN: the call returns soon
// after the stop with what it had, makes no progress call after it, leaves none of its threads or
// sockets behind, and calls started after the stop run normally.
#include "netprobe.h"
#include "tcp_test_peer.h"
#include "test_lan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

namespace {

enum class Call { Sweep, Latency, SingleDownload, SingleUpload, MultiDownload, MultiUpload };

std::atomic<int> g_progressCalls{0};

void sweepProgress(double, double)
{
    g_progressCalls.fetch_add(1);
}

void transferProgress(double, double, double, double)
{
    g_progressCalls.fetch_add(1);
}

int countEntries(const QString &directory)
{
    return int(QDir(directory).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Lines of a /proc/net table of the calling thread's namespace, without the header.
QStringList procNetLines(const char *table)
{
    QFile f(QStringLiteral("/proc/thread-self/net/") + QLatin1String(table));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

bool hasSynSentSocket()
{
    for (const QString &line : procNetLines("tcp")) {
        if (line.simplified().section(QLatin1Char(' '), 3, 3) == QLatin1String("02"))
            return true;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Call)

class TstStopAllProbes : public QObject
{
    Q_OBJECT

    TestLan m_lan;
    const QString m_peer = QStringLiteral("198.18.0.20");

    bool listen(TcpTestPeer &peer, int port, const TcpTestPeer::Behaviour &behaviour)
    {
        return peer.listen(m_lan.lanNamespace(), m_peer, port, behaviour);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TESTLAN_REQUIRE();
        TestLan::Options o;
        o.hosts = {1, 20, 64, 65, 128, 129, 192, 193, 254};
        o.slowHosts = {5};
        o.silentHosts = {7};
        o.lossyHosts = {100};
        QVERIFY2(m_lan.up(o), qPrintable(m_lan.error()));
    }

    void stopsARunningCall_data()
    {
        QTest::addColumn<Call>("call");
        QTest::newRow("sweep") << Call::Sweep;
        QTest::newRow("latency to a host that drops SYNs") << Call::Latency;
        QTest::newRow("single download, peer sends nothing") << Call::SingleDownload;
        QTest::newRow("single upload, peer reads nothing") << Call::SingleUpload;
        QTest::newRow("multi-connection download") << Call::MultiDownload;
        QTest::newRow("multi-connection upload") << Call::MultiUpload;
    }
    void stopsARunningCall()
    {
        QFETCH(Call, call);
        g_progressCalls = 0;
        const int threadsBefore = countEntries(QStringLiteral("/proc/self/task"));
        const int fdsBefore = countEntries(QStringLiteral("/proc/self/fd"));
        // Peers of this case alone, stopped before threads and descriptors are counted again.
        TcpTestPeer hold;   // accepts and then neither reads nor sends
        TcpTestPeer source; // answers every request with a gigabyte
        QVERIFY(listen(hold, 8080, {TcpTestPeer::Kind::Hold, 0, 0}));
        QVERIFY(listen(source, 8081, {TcpTestPeer::Kind::Respond, 1000000000, 0}));

        std::atomic<bool> returned{false};
        double value = 0.0;
        QString text;
        double returnedAt = 0.0;
        std::jthread caller([&] {
            NetnsScope scope(m_lan.pcNamespace());
            const QByteArray peer = m_peer.toLatin1();
            switch (call) {
            case Call::Sweep:
                text = QString::fromLatin1(native_scan_subnet("198.18.0", sweepProgress));
                break;
            case Call::Latency:
                value = measure_latency("198.18.0.7", 8080);
                break;
            case Call::SingleDownload:
                value = perform_download_test_c(peer.constData(), 8080, "/1GB.zip");
                break;
            case Call::SingleUpload:
                value = perform_upload_test_c(peer.constData(), 8080, "/upload.php");
                break;
            case Call::MultiDownload:
                value = perform_multithreaded_download_test(peer.constData(), 8081, "/1GB.zip", 4,
                                                            transferProgress);
                break;
            case Call::MultiUpload:
                value = perform_multithreaded_upload_test(peer.constData(), 8080, "/upload.php", 4,
                                                          transferProgress);
                break;
            }
            returnedAt = TcpTestPeer::now();
            returned = true;
        });

        // Waits until the call is observably under way: its packet socket, its pending connect, its
        // connection at the peer, or its progress.
        std::function<bool()> running;
        switch (call) {
        case Call::Sweep:
            running = [&] {
                NetnsScope scope(m_lan.pcNamespace());
                return !procNetLines("packet").isEmpty();
            };
            break;
        case Call::Latency:
            running = [&] {
                NetnsScope scope(m_lan.pcNamespace());
                return hasSynSentSocket();
            };
            break;
        case Call::SingleDownload:
        case Call::SingleUpload:
            running = [&] { return hold.acceptedCount() > 0; };
            break;
        case Call::MultiDownload:
        case Call::MultiUpload:
            running = [&] { return g_progressCalls.load() >= 3; };
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(running() || returned, 10000);
        QVERIFY2(!returned, "the call ended before it could be stopped");
        const double stoppedAt = TcpTestPeer::now();
        stop_all_probes();
        const int progressAtStop = g_progressCalls.load();
        QTRY_VERIFY_WITH_TIMEOUT(returned, 20000);
        caller.join();

        // About half a second at most; generous for a busy machine, far below every call's own end.
        QVERIFY2(returnedAt - stoppedAt < 1.0, qPrintable(QString::number(returnedAt - stoppedAt)));
        QCOMPARE(g_progressCalls.load(), progressAtStop);
        for (TcpTestPeer *peer : {&hold, &source})
            peer->stop();
        QCOMPARE(countEntries(QStringLiteral("/proc/self/task")), threadsBefore);
        QCOMPARE(countEntries(QStringLiteral("/proc/self/fd")), fdsBefore);
        switch (call) {
        case Call::Sweep: {
            // A complete array of whole entries, in order, of hosts that are really there.
            static const QRegularExpression shape(QStringLiteral(
                R"(^\[(\{"ip":"198\.18\.0\.\d+","mac":"02:18:00:00:00:[0-9A-F]{2}"\}(,(?!\])|(?=\])))*\]$)"));
            QVERIFY2(shape.match(text).hasMatch(), qPrintable(text));
            QVERIFY(g_progressCalls.load() < 4);
            break;
        }
        case Call::Latency:
            QCOMPARE(value, -1.0);
            break;
        case Call::SingleDownload:
            QCOMPARE(value, 0.0);
            break;
        case Call::SingleUpload:
            QVERIFY(value >= 0.0);
            break;
        case Call::MultiDownload:
        case Call::MultiUpload:
            QVERIFY(value > 0.0); // the average so far (uploads: what the peer's kernel took in)
            break;
        }
    }

    void callsAfterAStopRunNormally()
    {
        TcpTestPeer sink;
        QVERIFY(listen(sink, 8083, {TcpTestPeer::Kind::Sink, 0, 0}));
        stop_all_probes();
        g_progressCalls = 0;
        QString text;
        double latency = 0.0;
        {
            NetnsScope scope(m_lan.pcNamespace());
            text = QString::fromLatin1(native_scan_subnet("198.18.0", sweepProgress));
            latency = measure_latency("198.18.0.20", 8083);
        }
        QCOMPARE(g_progressCalls.load(), 4);
        for (int n : {1, 5, 7, 10, 20, 64, 65, 100, 128, 129, 192, 193, 254})
            QVERIFY2(text.contains(QStringLiteral("\"ip\":\"198.18.0.%1\"").arg(n)), qPrintable(text));
        QVERIFY(latency > 0.0);
    }
};

QTEST_GUILESS_MAIN(TstStopAllProbes)
#include "tst_stop_all_probes.moc"
