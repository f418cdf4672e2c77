// The Windows build of netprobe, run under Wine on a test LAN: netprobe_calls.exe loads netprobe.dll as
// the application does and calls every export. Where Wine does not implement a Windows call that the
// library needs, the test says so by name and checks the library's fallback instead.
#include "tcp_test_peer.h"
#include "test_lan.h"
#include "wine_session.h"

#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

const QString kProgram = QStringLiteral(NETPROBE_WINDOWS_DIR "/netprobe_calls.exe");
const QString kServer = QStringLiteral("198.18.0.20"); // nginx on port 80, test peers beside it
const QString kServerName = QStringLiteral("speed.lan");
const QString kSilentHost = QStringLiteral("198.18.0.30"); // answers ARP, drops everything else
constexpr double kLinkMbps = 50.0;
constexpr int kConnections = 16;
constexpr int kHoldPort = 8090; // a peer that accepts, then neither reads nor sends
constexpr double kMeasured = 1e9;
// Wine's first start builds the whole prefix; a loaded machine takes minutes.
constexpr int kBootMs = 300000;
constexpr int kCallMs = 20000;
constexpr int kTransferMs = 60000;

QString describe(const WineSession::Output &out)
{
    return QStringLiteral("exit %1, finished %2:\n%3").arg(out.exitCode).arg(out.finished).arg(out.text);
}

// Bytes a multi-connection test counted: its rate over the time around the call, which is a little
// longer than its own, so the figure errs upwards.
double countedBytes(const WineSession::Output &out)
{
    return out.number(QStringLiteral("result")) * out.number(QStringLiteral("seconds")) * 1e6 / 8.0;
}

// The progress calls of one multi-connection test over its whole window.
void checkProgress(const WineSession::Output &out)
{
    const auto &p = out.progress;
    // About one call every 100 ms of the 15 s window.
    QVERIFY2(p.size() >= 100 && p.size() <= 160, qPrintable(QString::number(p.size())));
    for (qsizetype k = 0; k < p.size(); ++k) {
        QCOMPARE(p[k].size(), 4);
        QCOMPARE(p[k][1], qMin(1.0, p[k][2]));
        QCOMPARE(p[k][0], p[k][3]);
        if (k > 0)
            QVERIFY(p[k][2] >= p[k - 1][2]);
    }
    QVERIFY(p.last()[2] > 1.0);
}

} // namespace

class TstNetprobeWindows : public QObject
{
    Q_OBJECT

    TestLan m_lan;
    std::unique_ptr<WineSession> m_wine;
    bool m_sendArpWorks = false;
    bool m_tcpInfoWorks = false;

    WineSession::Output call(const QStringList &arguments, int timeoutMs = kCallMs)
    {
        return m_wine->run(arguments, timeoutMs);
    }
    bool listen(TcpTestPeer &peer, int port, const TcpTestPeer::Behaviour &behaviour)
    {
        return peer.listen(m_lan.lanNamespace(), kServer, port, behaviour);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TESTLAN_REQUIRE();
        const QString reason = WineSession::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY2(QFileInfo::exists(kProgram), qPrintable(kProgram));
        QVERIFY(QFileInfo::exists(QFileInfo(kProgram).absolutePath() + QStringLiteral("/netprobe.dll")));

        TestLan::Options o;
        o.hosts = {21};
        o.silentHosts = {30};
        o.httpHost = 20;
        o.rate = QStringLiteral("50mbit");
        o.hostsFileText = QStringLiteral("127.0.0.1\tlocalhost\n%1\t%2\n").arg(kServer, kServerName);
        QVERIFY2(m_lan.up(o), qPrintable(m_lan.error()));
        m_wine = std::make_unique<WineSession>(m_lan.pcNamespace(), kProgram);
        QVERIFY2(m_wine->boot(kBootMs), qPrintable(m_wine->error()));

        // The two Windows calls the library falls back from, asked directly: one the system lacks must
        // answer as Windows does where it is missing, and the test then checks the fallback.
        struct Probe
        {
            QStringList arguments;
            QString missing; // the error code of a system without the call
            const char *fallback;
            bool *works;
        };
        const Probe probes[] = {
            {{QStringLiteral("sendarp"), kServer},
             QStringLiteral("50"),
             "SendARP is not implemented here (ERROR_NOT_SUPPORTED): the sweep is checked to end cleanly "
             "with an empty result",
             &m_sendArpWorks},
            {{QStringLiteral("tcpinfo"), kServer, QStringLiteral("80")},
             QStringLiteral("10045"),
             "SIO_TCP_INFO answers WSAEOPNOTSUPP here: uploads count bytes as the socket accepts them, "
             "with small send buffers",
             &m_tcpInfoWorks},
        };
        for (const Probe &probe : probes) {
            const WineSession::Output out = call(probe.arguments);
            QVERIFY2(out.ok(), qPrintable(describe(out)));
            *probe.works = out.value(QStringLiteral("result")) == QLatin1String("0");
            if (!*probe.works) {
                QCOMPARE(out.value(QStringLiteral("result")), probe.missing);
                qInfo("%s", probe.fallback);
            }
        }
    }

    void cleanupTestCase()
    {
        m_wine.reset();
        m_lan.down();
    }

    void everyExportIsFoundAndCalled()
    {
        const QStringList declared = QStringLiteral(NETPROBE_EXPORTS).split(QLatin1Char(','));
        const WineSession::Output out = call(QStringList{QStringLiteral("exports")} + declared);
        QVERIFY2(out.ok(), qPrintable(describe(out)));
        QCOMPARE(out.values(QStringLiteral("bound")), declared);
        // The exports this test calls (below); one that the header gains must be called here too.
        QStringList called{QStringLiteral("is_reachable"),
                           QStringLiteral("measure_latency"),
                           QStringLiteral("native_scan_subnet"),
                           QStringLiteral("perform_download_test_c"),
                           QStringLiteral("perform_upload_test_c"),
                           QStringLiteral("perform_multithreaded_download_test"),
                           QStringLiteral("perform_multithreaded_upload_test"),
                           QStringLiteral("perform_multithreaded_transfer_test"),
                           QStringLiteral("stop_all_probes")};
        QStringList sortedDeclared = declared;
        sortedDeclared.sort();
        called.sort();
        QCOMPARE(called, sortedDeclared);
    }

    void connects_data()
    {
        // is_reachable: 1 or 0 within its 200 ms; measure_latency: milliseconds or -1 within its 3 s.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<double>("expected"); // kMeasured: any latency
        QTest::addColumn<double>("limit");    // seconds the call waits for a host that never answers
        QTest::addColumn<bool>("waitsForTheLimit");
        const QString reachable = QStringLiteral("reachable"), latency = QStringLiteral("latency");
        QTest::newRow("reachable: open port") << reachable << kServer << 80 << 1.0 << 0.2 << false;
        QTest::newRow("reachable: refused port") << reachable << kServer << 81 << 0.0 << 0.2 << false;
        QTest::newRow("reachable: host drops everything")
            << reachable << kSilentHost << 80 << 0.0 << 0.2 << true;
        QTest::newRow("reachable: host name, no lookup")
            << reachable << kServerName << 80 << 0.0 << 0.2 << false;
        QTest::newRow("latency: dotted address") << latency << kServer << 80 << kMeasured << 3.0 << false;
        QTest::newRow("latency: host name") << latency << kServerName << 80 << kMeasured << 3.0 << false;
        // Windows tells a refused connect only in select's error set: it must end the wait at once.
        QTest::newRow("latency: refused") << latency << kServer << 81 << -1.0 << 3.0 << false;
        // The PC namespace has no route out, so the lookup fails without anything leaving it.
        QTest::newRow("latency: name that does not resolve")
            << latency << QStringLiteral("no-such-host.invalid") << 80 << -1.0 << 3.0 << false;
        QTest::newRow("latency: host drops everything")
            << latency << kSilentHost << 80 << -1.0 << 3.0 << true;
    }
    void connects()
    {
        QFETCH(QString, command);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(double, expected);
        QFETCH(double, limit);
        QFETCH(bool, waitsForTheLimit);
        const WineSession::Output out = call({command, host, QString::number(port)});
        QVERIFY2(out.ok(), qPrintable(describe(out)));
        const double result = out.number(QStringLiteral("result"));
        if (expected == kMeasured)
            QVERIFY2(result > 0.0 && result < 5000.0, qPrintable(QString::number(result)));
        else
            QCOMPARE(result, expected);
        // Generous upper bounds for a busy machine.
        const double seconds = out.number(QStringLiteral("seconds"));
        if (waitsForTheLimit)
            QVERIFY2(seconds >= limit - 0.01 && seconds < limit + 5.0, qPrintable(QString::number(seconds)));
        else
            QVERIFY2(seconds < 1.5, qPrintable(QString::number(seconds)));
    }

    void sweep_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("base") << TestLan::base();
        QTest::newRow("base with a trailing dot") << TestLan::base() + QLatin1Char('.');
    }
    void sweep()
    {
        QFETCH(QString, base);
        const WineSession::Output out = call({QStringLiteral("sweep"), base});
        QVERIFY2(out.ok(), qPrintable(describe(out)));
        QString expected = QStringLiteral("[]");
        if (m_sendArpWorks) {
            // The PC answers for itself too; the silent host answers ARP only.
            QStringList entries;
            for (int n : {10, 20, 21, 30})
                entries << QStringLiteral("{\"ip\":\"%1\",\"mac\":\"%2\"}")
                               .arg(TestLan::hostAddress(n), TestLan::macOf(n));
            expected = QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        QCOMPARE(out.value(QStringLiteral("result")), expected);
        const QList<QList<double>> progress{
            {0.0, 65 / 255.0}, {0.0, 129 / 255.0}, {0.0, 193 / 255.0}, {0.0, 1.0}};
        QCOMPARE(out.progress, progress);
    }

    void transfersAgainstNginx_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("connections"); // 0: single-connection export
        QTest::newRow("single download") << QStringLiteral("download1") << QStringLiteral("/1GB.zip") << 0;
        QTest::newRow("single upload") << QStringLiteral("upload1") << QStringLiteral("/upload.php") << 0;
        QTest::newRow("16 downloads")
            << QStringLiteral("download") << QStringLiteral("/1GB.zip") << kConnections;
        QTest::newRow("16 uploads") << QStringLiteral("upload") << QStringLiteral("/upload.php")
                                    << kConnections;
        // The reporting export: the same figure, and no connection failed.
        QTest::newRow("16 downloads, reported")
            << QStringLiteral("checked-download") << QStringLiteral("/1GB.zip") << kConnections;
        QTest::newRow("16 uploads, reported")
            << QStringLiteral("checked-upload") << QStringLiteral("/upload.php") << kConnections;
    }
    void transfersAgainstNginx()
    {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(int, connections);
        QStringList arguments{command, kServerName, QStringLiteral("80"), path};
        if (connections > 0)
            arguments << QString::number(connections);
        const WineSession::Output out = call(arguments, kTransferMs);
        QVERIFY2(out.ok(), qPrintable(describe(out)));
        const double mbps = out.number(QStringLiteral("result"));
        qInfo("%s: %.2f Mbps on a %.0f Mbit/s link", qPrintable(command), mbps, kLinkMbps);
        QVERIFY2(mbps > 0.9 * kLinkMbps && mbps < 1.1 * kLinkMbps, qPrintable(QString::number(mbps)));
        if (connections > 0)
            checkProgress(out);
        else
            QVERIFY(out.progress.isEmpty());
        if (command.startsWith(QLatin1String("checked-"))) {
            QCOMPARE(out.value(QStringLiteral("connections")), QString::number(connections));
            QCOMPARE(out.value(QStringLiteral("failed")), QStringLiteral("0"));
            QCOMPARE(out.value(QStringLiteral("status")), QStringLiteral("0"));
        }
    }

    void uploadCountsWhatTheServerReceived_data()
    {
        QTest::addColumn<int>("connections"); // 0: single-connection export
        QTest::newRow("single connection") << 0;
        QTest::newRow("16 connections") << kConnections;
    }
    void uploadCountsWhatTheServerReceived()
    {
        // A peer that reads everything and records when each byte arrived, on the same shaped link.
        QFETCH(int, connections);
        TcpTestPeer sink;
        QVERIFY2(listen(sink, 8080, {TcpTestPeer::Kind::Sink, 0, 0}), qPrintable(sink.error()));
        QStringList arguments{connections > 0 ? QStringLiteral("upload") : QStringLiteral("upload1"), kServer,
                              QStringLiteral("8080"), QStringLiteral("/upload.php")};
        if (connections > 0)
            arguments << QString::number(connections);
        const WineSession::Output out = call(arguments, kTransferMs);
        QVERIFY2(out.ok(), qPrintable(describe(out)));
        QTRY_VERIFY_WITH_TIMEOUT(sink.allEnded(), 10000);
        const QList<TcpTestPeer::Connection> received = sink.connections();
        QCOMPARE(received.size(), qMax(1, connections));
        // The rate at which the bodies arrived, from the first byte to the last. Bytes still queued in
        // the PC when the test ends may arrive after it; they lengthen that time, so they count here
        // only at the rate the link really carried them.
        qint64 bytes = 0;
        double first = received.first().firstBodyAt, last = received.first().lastBodyAt;
        for (const TcpTestPeer::Connection &c : received) {
            bytes += c.bodyBytes;
            first = qMin(first, c.firstBodyAt);
            last = qMax(last, c.lastBodyAt);
        }
        if (connections == 0)
            QCOMPARE(bytes, qint64(10485760));
        const double seen = double(bytes) * 8.0 / ((last - first) * 1e6);
        const double mbps = out.number(QStringLiteral("result"));
        qInfo("%d connection(s): reported %.2f Mbps, the server received %lld bytes at %.2f Mbps",
              qMax(1, connections), mbps, static_cast<long long>(bytes), seen);
        QVERIFY2(qAbs(mbps - seen) <= 0.05 * seen,
                 qPrintable(QStringLiteral("reported %1 Mbps, the server saw %2 Mbps").arg(mbps).arg(seen)));
        // Nothing counted that the server did not get (1 %: the outer clock makes the count err upwards).
        if (connections > 0)
            QVERIFY2(countedBytes(out) <= 1.01 * double(bytes),
                     qPrintable(QStringLiteral("counted %1, received %2").arg(countedBytes(out)).arg(bytes)));
    }

    void stopAllProbesEndsARunningCall_data()
    {
        // The stop comes one second into calls that would last 3 s or 15 s, or at a transfer's third
        // progress call, once it is surely under way.
        QTest::addColumn<QStringList>("stopWhen");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<double>("atLeast"); // the least the stopped call may return
        const QString port = QString::number(kHoldPort);
        const QStringList afterASecond{QStringLiteral("stop-after"), QStringLiteral("1000")};
        const QStringList atTheThirdCall{QStringLiteral("stop-at-progress"), QStringLiteral("3")};
        QTest::newRow("latency to a host that drops everything")
            << afterASecond << QStringList{QStringLiteral("latency"), kSilentHost, QStringLiteral("80")}
            << -1.0;
        QTest::newRow("single download, peer sends nothing")
            << afterASecond
            << QStringList{QStringLiteral("download1"), kServer, port, QStringLiteral("/1GB.zip")} << 0.0;
        QTest::newRow("single upload, peer reads nothing")
            << afterASecond
            << QStringList{QStringLiteral("upload1"), kServer, port, QStringLiteral("/upload.php")} << 0.0;
        // The average so far (uploads: what left the PC).
        QTest::newRow("16 downloads")
            << atTheThirdCall
            << QStringList{QStringLiteral("download"), kServerName, QStringLiteral("80"),
                           QStringLiteral("/1GB.zip"), QString::number(kConnections)}
            << 0.001;
        QTest::newRow("4 uploads, peer reads nothing")
            << atTheThirdCall
            << QStringList{QStringLiteral("upload"), kServer, port, QStringLiteral("/upload.php"),
                           QStringLiteral("4")}
            << 0.001;
        // SendARP returns at once here, so a sweep cannot be caught running.
    }
    void stopAllProbesEndsARunningCall()
    {
        // A call made afterwards in the same process runs normally.
        QFETCH(QStringList, stopWhen);
        QFETCH(QStringList, arguments);
        QFETCH(double, atLeast);
        TcpTestPeer hold;
        QVERIFY(listen(hold, kHoldPort, {TcpTestPeer::Kind::Hold, 0, 0}));
        const WineSession::Output out = call(
            stopWhen + arguments +
                QStringList{QStringLiteral("then"), QStringLiteral("latency"), kServer, QStringLiteral("80")},
            kTransferMs);
        QVERIFY2(out.ok(), qPrintable(describe(out)));
        QVERIFY2(out.value(QStringLiteral("stopped")) == QLatin1String("1"), qPrintable(describe(out)));
        // About half a second at most; generous for a busy machine, far below every call's own end.
        const double after = out.number(QStringLiteral("returned_after_stop"));
        QVERIFY2(after < 1.0, qPrintable(QString::number(after)));
        const double result = out.number(QStringLiteral("result"));
        QVERIFY2(atLeast < 0.0 ? result == atLeast : result >= atLeast, qPrintable(describe(out)));
        QCOMPARE(out.progress.size(), out.value(QStringLiteral("progress_at_stop")).toInt());
        QVERIFY2(out.number(QStringLiteral("then.result")) > 0.0, qPrintable(describe(out)));
        hold.release();
        QTRY_VERIFY_WITH_TIMEOUT(hold.allEnded(), 10000);
    }

    void connectionsThatNeverEndAreWoundDown()
    {
        // Peers that accept and then neither answer nor read: every test must end after its 15 s with
        // each connection closed, and the upload must not count what never left the PC.
        TcpTestPeer upPeer, downPeer, singlePeer;
        QVERIFY(listen(upPeer, 8086, {TcpTestPeer::Kind::Hold, 0, 0}));
        QVERIFY(listen(downPeer, 8087, {TcpTestPeer::Kind::Hold, 0, 0}));
        QVERIFY(listen(singlePeer, 8088, {TcpTestPeer::Kind::Hold, 0, 0}));
        const QString path = QStringLiteral("/x");
        std::unique_ptr<QProcess> runs[] = {
            m_wine->start(
                {QStringLiteral("upload"), kServer, QStringLiteral("8086"), path, QStringLiteral("3")}),
            m_wine->start(
                {QStringLiteral("download"), kServer, QStringLiteral("8087"), path, QStringLiteral("3")}),
            m_wine->start({QStringLiteral("download1"), kServer, QStringLiteral("8088"), path}),
            m_wine->start({QStringLiteral("upload1"), kServer, QStringLiteral("8088"), path}),
        };
        QList<WineSession::Output> outs;
        for (auto &run : runs)
            outs << WineSession::finish(*run, kTransferMs);
        for (const WineSession::Output &out : outs) {
            QVERIFY2(out.ok(), qPrintable(describe(out)));
            const double seconds = out.number(QStringLiteral("seconds"));
            QVERIFY2(seconds > 14.9 && seconds < 25.0, qPrintable(QString::number(seconds)));
        }
        checkProgress(outs[0]);
        checkProgress(outs[1]);
        QCOMPARE(outs[1].number(QStringLiteral("result")), 0.0);
        QCOMPARE(outs[2].number(QStringLiteral("result")), 0.0);

        // What the peer's kernel holds unread is what left the PC. Counting bytes as the socket accepts
        // them, a send buffer's worth per connection may still have been waiting in the PC at the end:
        // the 64 KiB asked for, which Linux doubles under Wine, and the block being accepted.
        const qint64 heads = 3 * QByteArrayLiteral("POST /x HTTP/1.1\r\nHost: 198.18.0.20\r\nContent-Length: "
                                                   "104857600\r\nConnection: close\r\n\r\n")
                                     .size();
        const double arrived = double(upPeer.unreadBytes() - heads);
        const double counted = countedBytes(outs[0]);
        const double waiting = m_tcpInfoWorks ? 0.0 : 3 * (2 * 65536.0 + 65536.0);
        qInfo("upload to a peer that never reads: counted %.0f bytes, %.0f arrived", counted, arrived);
        QVERIFY2(arrived > 0 && counted <= arrived + waiting,
                 qPrintable(QStringLiteral("counted %1, arrived %2").arg(counted).arg(arrived)));

        for (TcpTestPeer *peer : {&upPeer, &downPeer, &singlePeer}) {
            peer->release();
            QTRY_VERIFY_WITH_TIMEOUT(peer->allEnded(), 10000);
        }
        QCOMPARE(upPeer.acceptedCount(), 3);
        QCOMPARE(downPeer.acceptedCount(), 3);
        QCOMPARE(singlePeer.acceptedCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TstNetprobeWindows)
#include "tst_netprobe_windows.moc"
