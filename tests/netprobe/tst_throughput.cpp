// The four throughput exports against TCP peers on a test LAN: request texts, body sizes, connection
// counts, failures, progress, the wind-down of connections that never end, and upload figures that
// count only bytes that left the PC.
#include "netprobe.h"
#include "tcp_test_peer.h"
#include "test_lan.h"

#include <QDir>
#include <QtTest>

#include <thread>

namespace {

struct Progress
{
    double rate, capped, fraction, rateAgain;
};

// One list per concurrent run; each callback runs on the thread that called the export.
QList<Progress> g_progress[5];
template <int I> void record(double rate, double capped, double fraction, double rateAgain)
{
    g_progress[I].append({rate, capped, fraction, rateAgain});
}

const QByteArray kUploadHead =
    QByteArrayLiteral("POST /upload.php HTTP/1.1\r\nHost: 198.18.0.20\r\nContent-Length: "
                      "104857600\r\nConnection: close\r\n\r\n");

int openFileDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

class TstThroughput : public QObject
{
    Q_OBJECT

    TestLan m_lan;

    QString pc() const { return m_lan.pcNamespace(); }
    bool listen(TcpTestPeer &peer, int port, const TcpTestPeer::Behaviour &behaviour)
    {
        return peer.listen(m_lan.lanNamespace(), QStringLiteral("198.18.0.20"), port, behaviour);
    }
    // Runs the call on a thread of its own inside the PC's namespace, timing it.
    template <typename Call> std::thread runTimed(double &result, double &seconds, Call call)
    {
        return std::thread([this, &result, &seconds, call] {
            NetnsScope scope(pc());
            const double start = TcpTestPeer::now();
            result = call();
            seconds = TcpTestPeer::now() - start;
        });
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TESTLAN_REQUIRE();
        TestLan::Options o;
        o.hosts = {20};
        o.silentHosts = {7};
        QVERIFY2(m_lan.up(o), qPrintable(m_lan.error()));
    }

    void init()
    {
        for (auto &p : g_progress)
            p.clear();
    }

    void singleConnectionRequests()
    {
        TcpTestPeer source, sink;
        QVERIFY(listen(source, 8080, {TcpTestPeer::Kind::Respond, 200000, 0}));
        QVERIFY(listen(sink, 8081, {TcpTestPeer::Kind::Sink, 0, 0}));
        double down = 0, up = 0;
        {
            NetnsScope scope(pc());
            down = perform_download_test_c("198.18.0.20", 8080, "/1GB.zip");
            up = perform_upload_test_c("198.18.0.20", 8081, "/upload.php");
        }
        QVERIFY(down > 0.0);
        QVERIFY(up > 0.0);
        QTRY_VERIFY(sink.allEnded());
        QCOMPARE(
            source.connections().value(0).head,
            QByteArrayLiteral("GET /1GB.zip HTTP/1.1\r\nHost: 198.18.0.20\r\nConnection: close\r\n\r\n"));
        const auto uploads = sink.connections();
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads[0].head, QByteArrayLiteral("POST /upload.php HTTP/1.1\r\nHost: 198.18.0.20\r\n"
                                                    "Content-Length: 10485760\r\nConnection: close\r\n\r\n"));
        QCOMPARE(uploads[0].bodyBytes, qint64(10485760));
    }

    void connectionCount_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-5") << -5 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("33") << 33 << 32;
    }
    void connectionCount()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        TcpTestPeer source;
        QVERIFY(listen(source, 8082, {TcpTestPeer::Kind::Respond, 100000, 0}));
        double rate = 0;
        {
            NetnsScope scope(pc());
            rate = perform_multithreaded_download_test("198.18.0.20", 8082, "/1GB.zip", requested, record<0>);
        }
        QVERIFY(rate > 0.0);
        QVERIFY(!g_progress[0].isEmpty());
        QCOMPARE(source.acceptedCount(), expected);
        for (const auto &c : source.connections())
            QVERIFY(c.head.startsWith("GET /1GB.zip HTTP/1.1\r\n"));
    }

    // The reporting export against servers that fail in each way it tells, and ones that do not fail;
    // the older exports, on the same server, still count whatever arrived and recognise no error.
    void reportedFailures_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<int>("kind"); // TcpTestPeer::Kind; -1: nothing listens
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<qint64>("responseBytes");
        QTest::addColumn<qint64>("announcedBytes");
        QTest::addColumn<int>("resetAfterMs");
        QTest::addColumn<int>("stopAfterMs"); // stop_all_probes, as the test setting's short window does
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("errorStatus");
        const int respond = int(TcpTestPeer::Kind::Respond), sink = int(TcpTestPeer::Kind::Sink);
        const QByteArray ok = "200 OK";
        const qint64 gigabyte = qint64(1) << 30;
        QTest::newRow("download reset mid-body")
            << false << respond << ok << gigabyte << qint64(-1) << 1000 << 0 << 4 << 0;
        QTest::newRow("download answered 503") << false << respond << QByteArray("503 Service Unavailable")
                                               << qint64(2000) << qint64(-1) << 0 << 0 << 4 << 503;
        QTest::newRow("download closed before the announced end")
            << false << respond << ok << qint64(500000) << qint64(1000000) << 0 << 0 << 4 << 0;
        QTest::newRow("download malformed head")
            << false << respond << QByteArray("2OO OK") << qint64(500000) << qint64(-1) << 0 << 0 << 4 << 0;
        QTest::newRow("download refused") << false << -1 << ok << qint64(0) << qint64(-1) << 0 << 0 << 4 << 0;
        QTest::newRow("download whole body")
            << false << respond << ok << qint64(500000) << qint64(-1) << 0 << 0 << 0 << 0;
        QTest::newRow("download stopped")
            << false << respond << ok << gigabyte << qint64(-1) << 0 << 1000 << 0 << 0;
        QTest::newRow("upload reset mid-body")
            << true << sink << ok << qint64(0) << qint64(-1) << 1000 << 0 << 4 << 0;
        QTest::newRow("upload stopped")
            << true << sink << ok << qint64(0) << qint64(-1) << 0 << 1000 << 0 << 0;
    }
    void reportedFailures()
    {
        QFETCH(bool, upload);
        QFETCH(int, kind);
        QFETCH(QByteArray, status);
        QFETCH(qint64, responseBytes);
        QFETCH(qint64, announcedBytes);
        QFETCH(int, resetAfterMs);
        QFETCH(int, stopAfterMs);
        QFETCH(int, failed);
        QFETCH(int, errorStatus);
        TcpTestPeer peer;
        if (kind >= 0) {
            // A sink paced at 20 MB/s: no upload ends by itself before the reset or the stop.
            const qint64 pace = kind == int(TcpTestPeer::Kind::Sink) ? 20000000 : 0;
            TcpTestPeer::Behaviour behaviour{TcpTestPeer::Kind(kind), responseBytes, pace, status,
                                             announcedBytes,          resetAfterMs};
            QVERIFY(listen(peer, 8095, behaviour));
        }
        const char *path = upload ? "/upload.php" : "/1GB.zip";
        const auto run = [&](const auto &call) {
            NetnsScope scope(pc());
            std::thread stopper;
            if (stopAfterMs > 0)
                stopper = std::thread([stopAfterMs] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
                    stop_all_probes();
                });
            call();
            if (stopper.joinable())
                stopper.join();
        };
        netprobe_transfer_report report{-1.0, -1, -1, -1};
        run([&] {
            perform_multithreaded_transfer_test(upload ? NETPROBE_UPLOAD : NETPROBE_DOWNLOAD, "198.18.0.20",
                                                8095, path, 4, record<0>, &report);
        });
        QCOMPARE(report.connections, 4);
        QCOMPARE(report.failed_connections, failed);
        QCOMPARE(report.error_status, errorStatus);
        QVERIFY(!g_progress[0].isEmpty());
        QCOMPARE(report.rate > 0.0, kind >= 0);

        double older = -1.0;
        run([&] {
            older = upload ? perform_multithreaded_upload_test("198.18.0.20", 8095, path, 4, nullptr)
                           : perform_multithreaded_download_test("198.18.0.20", 8095, path, 4, nullptr);
        });
        QCOMPARE(older > 0.0, kind >= 0);
    }

    void multiConnectionUploadSendsWholeBodies()
    {
        TcpTestPeer sink;
        QVERIFY(listen(sink, 8083, {TcpTestPeer::Kind::Sink, 0, 0}));
        double rate = 0;
        {
            NetnsScope scope(pc());
            rate = perform_multithreaded_upload_test("198.18.0.20", 8083, "/upload.php", 2, nullptr);
        }
        QVERIFY(rate > 0.0);
        QTRY_VERIFY(sink.allEnded());
        const auto uploads = sink.connections();
        QCOMPARE(uploads.size(), 2);
        for (const auto &c : uploads) {
            QCOMPARE(c.head, kUploadHead);
            QCOMPARE(c.bodyBytes, qint64(1600) * 65536);
        }
    }

    void failures_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("closesAtOnce");
        // The PC namespace has no route out, so the lookup fails without anything leaving it.
        QTest::newRow("host does not resolve") << 8084 << QByteArrayLiteral("no-such-host.invalid") << false;
        QTest::newRow("refused") << 8099 << QByteArrayLiteral("198.18.0.20") << false;
        QTest::newRow("server closes at once") << 8084 << QByteArrayLiteral("198.18.0.20") << true;
    }
    void failures()
    {
        QFETCH(int, port);
        QFETCH(QByteArray, host);
        QFETCH(bool, closesAtOnce);
        TcpTestPeer closer;
        if (closesAtOnce)
            QVERIFY(listen(closer, port, {TcpTestPeer::Kind::CloseAtOnce, 0, 0}));
        double results[4] = {};
        {
            NetnsScope scope(pc());
            results[0] = perform_download_test_c(host.constData(), port, "/1GB.zip");
            results[1] = perform_upload_test_c(host.constData(), port, "/upload.php");
            results[2] =
                perform_multithreaded_download_test(host.constData(), port, "/1GB.zip", 4, record<0>);
            results[3] =
                perform_multithreaded_upload_test(host.constData(), port, "/upload.php", 4, record<1>);
        }
        // Nothing was received; uploads count what the peer's kernel took in before the close.
        QCOMPARE(results[0], 0.0);
        QCOMPARE(results[2], 0.0);
        if (!closesAtOnce) {
            QCOMPARE(results[1], 0.0);
            QCOMPARE(results[3], 0.0);
        }
        // Every connection ended at once: the first polling cycle ends the run, with a rate of 0.
        for (int i : {0, 1}) {
            QCOMPARE(g_progress[i].size(), 1);
            if (i == 0 || !closesAtOnce)
                QCOMPARE(g_progress[i][0].rate, 0.0);
        }
    }

    void singleUploadCountsOnlyDeliveredBytes()
    {
        // A peer that reads 4 MB/s: the last send returns long before the last byte arrives, because
        // the send buffer still holds megabytes. The figure must be the rate the peer saw.
        TcpTestPeer slow;
        QVERIFY(listen(slow, 8085, {TcpTestPeer::Kind::Sink, 0, 4000000}));
        double rate = 0;
        {
            NetnsScope scope(pc());
            rate = perform_upload_test_c("198.18.0.20", 8085, "/upload.php");
        }
        QTRY_VERIFY(slow.allEnded());
        const auto c = slow.connections().value(0);
        QCOMPARE(c.bodyBytes, qint64(10485760));
        const double seen = double(c.bodyBytes) * 8.0 / ((c.lastBodyAt - c.firstBodyAt) * 1e6);
        QVERIFY2(rate > 0.8 * seen && rate < 1.1 * seen,
                 qPrintable(QStringLiteral("reported %1 Mbps, peer saw %2 Mbps").arg(rate).arg(seen)));
    }

    void connectionsThatNeverEndAreWoundDown()
    {
        // Four runs at once for the whole window: an upload to a peer that never reads, a download
        // from a peer that never answers, and both single-connection tests against a peer that does
        // nothing. Each must end after about 15 s with every socket closed once.
        const int fdsBefore = openFileDescriptors();
        TcpTestPeer upPeer, downPeer, singlePeer;
        QVERIFY(listen(upPeer, 8086, {TcpTestPeer::Kind::Hold, 0, 0}));
        QVERIFY(listen(downPeer, 8087, {TcpTestPeer::Kind::Hold, 0, 0}));
        QVERIFY(listen(singlePeer, 8088, {TcpTestPeer::Kind::Hold, 0, 0}));
        double results[4] = {};
        double seconds[4] = {};
        std::thread threads[] = {
            runTimed(results[0], seconds[0],
                     [] {
                         return perform_multithreaded_upload_test("198.18.0.20", 8086, "/upload.php", 3,
                                                                  record<0>);
                     }),
            runTimed(results[1], seconds[1],
                     [] {
                         return perform_multithreaded_download_test("198.18.0.20", 8087, "/1GB.zip", 3,
                                                                    record<1>);
                     }),
            runTimed(results[2], seconds[2],
                     [] { return perform_download_test_c("198.18.0.20", 8088, "/1GB.zip"); }),
            runTimed(results[3], seconds[3],
                     [] { return perform_upload_test_c("198.18.0.20", 8088, "/upload.php"); }),
        };
        for (auto &t : threads)
            t.join();

        for (int i = 0; i < 2; ++i) {
            QVERIFY2(seconds[i] > 14.9 && seconds[i] < 25.0, qPrintable(QString::number(seconds[i])));
            const QList<Progress> &p = g_progress[i];
            QVERIFY2(p.size() >= 100 && p.size() <= 160, qPrintable(QString::number(p.size())));
            for (qsizetype k = 0; k < p.size(); ++k) {
                QVERIFY(p[k].capped <= 1.0);
                QCOMPARE(p[k].capped, qMin(1.0, p[k].fraction));
                QCOMPARE(p[k].rate, p[k].rateAgain);
                if (k > 0)
                    QVERIFY(p[k].fraction >= p[k - 1].fraction);
            }
            QVERIFY(p.last().fraction > 1.0);
        }
        QCOMPARE(results[1], 0.0);
        QCOMPARE(results[2], 0.0);
        QVERIFY2(seconds[2] > 14.9 && seconds[2] < 25.0, qPrintable(QString::number(seconds[2])));
        QVERIFY2(seconds[3] > 14.9 && seconds[3] < 25.0, qPrintable(QString::number(seconds[3])));

        // Upload: what the peer's kernel holds unread is exactly what left the PC; the bytes still in
        // the PC's send buffers (megabytes) must not count.
        const qint64 headBytes = 3 * kUploadHead.size();
        const qint64 arrived = upPeer.unreadBytes() - headBytes;
        const double counted = results[0] * seconds[0] * 1e6 / 8.0; // slight over-estimate: outer clock
        QVERIFY2(arrived > 0 && counted >= 0.9 * double(arrived) && counted <= double(arrived) + 3 * 65536.0,
                 qPrintable(QStringLiteral("counted %1, arrived %2").arg(counted).arg(arrived)));

        // Every connection was closed by the PC, and no descriptor is left open.
        for (TcpTestPeer *peer : {&upPeer, &downPeer, &singlePeer}) {
            peer->release();
            QTRY_VERIFY(peer->allEnded());
        }
        QCOMPARE(upPeer.acceptedCount(), 3);
        QCOMPARE(downPeer.acceptedCount(), 3);
        QCOMPARE(singlePeer.acceptedCount(), 2);
        for (TcpTestPeer *peer : {&upPeer, &downPeer, &singlePeer})
            peer->stop();
        QCOMPARE(openFileDescriptors(), fdsBefore);
    }

    void uploadOnASlowLink()
    {
        // 16 connections over 10 Mbit/s, as the program runs them: the live figure must tell the same
        // as the result (it lagged by a third: blocked sends published their bytes seconds late), the
        // result what the peer received, and once the call returns the link must fall quiet (the
        // send buffers held megabytes that went on loading the link for some 20 s).
        TestLan lan;
        TestLan::Options o;
        o.hosts = {20};
        o.rate = QStringLiteral("10mbit");
        // A small bucket: a large one lets a burst through at the start, which the average of the
        // first seconds shows and the average over 15 s hardly does.
        o.burst = QStringLiteral("32kb");
        QVERIFY2(lan.up(o), qPrintable(lan.error()));
        TcpTestPeer sink;
        QVERIFY(sink.listen(lan.lanNamespace(), QStringLiteral("198.18.0.20"), 8090,
                            {TcpTestPeer::Kind::Sink, 0, 0}));
        const auto received = [&sink] {
            qint64 total = 0;
            for (const auto &c : sink.connections())
                total += c.bodyBytes;
            return total;
        };
        double result = 0.0;
        double seconds = 0.0;
        {
            NetnsScope scope(lan.pcNamespace());
            const double start = TcpTestPeer::now();
            result = perform_multithreaded_upload_test("198.18.0.20", 8090, "/upload.php", 16, record<0>);
            seconds = TcpTestPeer::now() - start;
        }
        const qint64 atReturn = received();
        QTRY_VERIFY_WITH_TIMEOUT(sink.allEnded(), 5000);
        const qint64 afterReturn = received() - atReturn;
        QVERIFY2(afterReturn < 300000,
                 qPrintable(QStringLiteral("%1 bytes after the return").arg(afterReturn)));

        const double peerRate = double(atReturn) * 8.0 / (seconds * 1e6);
        QVERIFY2(
            result > 0.9 * peerRate && result < 1.05 * peerRate,
            qPrintable(QStringLiteral("reported %1 Mbps, peer received %2 Mbps").arg(result).arg(peerRate)));
        const QList<Progress> &p = g_progress[0];
        QVERIFY(!p.isEmpty());
        for (const Progress &step : p) {
            if (step.fraction * 15.0 >= 3.0)
                QVERIFY2(qAbs(step.rate - result) <= 0.05 * result,
                         qPrintable(QStringLiteral("at %1 s: %2 Mbps, result %3 Mbps")
                                        .arg(step.fraction * 15.0)
                                        .arg(step.rate)
                                        .arg(result)));
        }
    }

    void hostThatDropsEverythingEndsAtTheConnectLimit()
    {
        // Without a limit of its own each connect would wait for the kernel's SYN retries (~2 min);
        // the multi-connection tests would hold their connections until the end of the window.
        const int fdsBefore = openFileDescriptors();
        double results[4] = {};
        double seconds[4] = {};
        std::thread threads[] = {
            runTimed(results[0], seconds[0],
                     [] {
                         return perform_multithreaded_upload_test("198.18.0.7", 8080, "/upload.php", 2,
                                                                  record<0>);
                     }),
            runTimed(results[1], seconds[1],
                     [] {
                         return perform_multithreaded_download_test("198.18.0.7", 8080, "/1GB.zip", 2,
                                                                    record<1>);
                     }),
            runTimed(results[2], seconds[2],
                     [] { return perform_download_test_c("198.18.0.7", 8080, "/1GB.zip"); }),
            runTimed(results[3], seconds[3],
                     [] { return perform_upload_test_c("198.18.0.7", 8080, "/upload.php"); }),
        };
        for (auto &t : threads)
            t.join();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(results[i], 0.0);
            // Generous upper bound for a busy machine.
            QVERIFY2(seconds[i] > 2.9 && seconds[i] < 10.0, qPrintable(QString::number(seconds[i])));
        }
        for (int i : {0, 1}) {
            QVERIFY(!g_progress[i].isEmpty());
            QCOMPARE(g_progress[i].last().rate, 0.0);
        }
        QCOMPARE(openFileDescriptors(), fdsBefore);
    }
};

QTEST_GUILESS_MAIN(TstThroughput)
#include "tst_throughput.moc"
