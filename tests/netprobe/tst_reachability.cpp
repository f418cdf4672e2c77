// is_reachable and measure_latency against hosts of a test LAN: an open port, a refused port, a host
// that drops everything, and texts that are not addresses.
#include "netprobe.h"
#include "tcp_test_peer.h"
#include "test_lan.h"

#include <QElapsedTimer>
#include <QtTest>

class TstReachability : public QObject
{
    Q_OBJECT

    TestLan m_lan;
    TcpTestPeer m_peer;     // 198.18.0.20:8080 on the LAN
    TcpTestPeer m_loopback; // 127.0.0.1:8080 on the PC, reached through the name "localhost"
    TcpTestPeer m_lossy;    // 198.18.0.20:8082, whose first handshake of each connect is lost

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TESTLAN_REQUIRE();
        TestLan::Options o;
        o.hosts = {20};
        o.silentHosts = {7};
        QVERIFY2(m_lan.up(o), qPrintable(m_lan.error()));
        QVERIFY2(m_peer.listen(m_lan.lanNamespace(), QStringLiteral("198.18.0.20"), 8080, {}),
                 qPrintable(m_peer.error()));
        QVERIFY2(m_loopback.listen(m_lan.pcNamespace(), QStringLiteral("127.0.0.1"), 8080, {}),
                 qPrintable(m_loopback.error()));
        QVERIFY2(m_lossy.listen(m_lan.lanNamespace(), QStringLiteral("198.18.0.20"), 8082, {}),
                 qPrintable(m_lossy.error()));
        // Every other handshake that opens a connection to port 8082 is lost: each first one.
        QVERIFY(m_lan.firewall(
            m_lan.lanNamespace(),
            QStringLiteral("table inet lossy { chain input { type filter hook input priority 0; "
                           "tcp dport 8082 tcp flags & (syn | ack) == syn "
                           "numgen inc mod 2 == 0 drop; }; }")));
    }

    void isReachable_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("waitsForTheLimit");
        QTest::newRow("open port") << QByteArrayLiteral("198.18.0.20") << 8080 << 1 << false;
        QTest::newRow("refused port") << QByteArrayLiteral("198.18.0.20") << 8081 << 0 << false;
        QTest::newRow("host drops everything") << QByteArrayLiteral("198.18.0.7") << 8080 << 0 << true;
        QTest::newRow("host name, no lookup") << QByteArrayLiteral("localhost") << 8080 << 0 << false;
        QTest::newRow("empty text") << QByteArray() << 8080 << 0 << false;
    }
    void isReachable()
    {
        QFETCH(QByteArray, address);
        QFETCH(int, port);
        QFETCH(int, expected);
        QFETCH(bool, waitsForTheLimit);
        NetnsScope scope(m_lan.pcNamespace());
        QVERIFY(scope.ok());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(is_reachable(address.constData(), port), expected);
        // The connect is bounded by its 200 ms limit; generous upper bound for a busy machine.
        if (waitsForTheLimit)
            QVERIFY2(timer.elapsed() >= 190 && timer.elapsed() < 2000,
                     qPrintable(QString::number(timer.elapsed())));
    }

    void measureLatency_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("waitsForTheLimit");
        QTest::newRow("dotted address") << QByteArrayLiteral("198.18.0.20") << 8080 << true << false;
        QTest::newRow("host name") << QByteArrayLiteral("localhost") << 8080 << true << false;
        QTest::newRow("refused") << QByteArrayLiteral("198.18.0.20") << 8081 << false << false;
        // The PC namespace has no route out, so the lookup fails without anything leaving it.
        QTest::newRow("name that does not resolve")
            << QByteArrayLiteral("no-such-host.invalid") << 8080 << false << false;
        // Without a limit of its own the connect would wait for the kernel's SYN retries (~2 min).
        QTest::newRow("host drops SYNs") << QByteArrayLiteral("198.18.0.7") << 8080 << false << true;
        // The connect opens after the kernel's retry, a second later: that second is no latency.
        QTest::newRow("first handshake lost") << QByteArrayLiteral("198.18.0.20") << 8082 << false << false;
    }
    void measureLatency()
    {
        QFETCH(QByteArray, host);
        QFETCH(int, port);
        QFETCH(bool, succeeds);
        QFETCH(bool, waitsForTheLimit);
        NetnsScope scope(m_lan.pcNamespace());
        QVERIFY(scope.ok());
        QElapsedTimer timer;
        timer.start();
        const double ms = measure_latency(host.constData(), port);
        if (succeeds)
            QVERIFY2(ms > 0.0 && ms < 5000.0, qPrintable(QString::number(ms)));
        else
            QCOMPARE(ms, -1.0);
        // Bounded by its 3 s connect limit; generous upper bound for a busy machine.
        if (waitsForTheLimit)
            QVERIFY2(timer.elapsed() >= 2900 && timer.elapsed() < 10000,
                     qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TstReachability)
#include "tst_reachability.moc"
