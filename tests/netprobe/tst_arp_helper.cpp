// The device sweep of a normal user, who holds no CAP_NET_RAW: through the ARP helper program when it
// is installed with that capability, through the kernel's neighbour table when the helper is missing,
// lacks the capability, fails, overruns its time or says anything it may not; the same result, every
// host with its own MAC (a late one and one that drops the first request included), either way. Then
// the helper on its own: what it refuses, and that it sweeps holding no capability at all.
#include "netprobe_copy.h"
#include "test_lan.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The helper in a copy of the library's folder: the program the build made, or a script.
enum class Helper { None, Built, BuiltWithoutCapability, Script };

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QStringList &command, int milliseconds = 30000)
{
    QProcess p;
    p.start(command.first(), command.mid(1));
    Run r;
    r.finished = p.waitForFinished(milliseconds) && p.exitStatus() == QProcess::NormalExit;
    if (!r.finished)
        p.kill();
    p.waitForFinished(5000);
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString expectedText(const QList<int> &hosts)
{
    QStringList entries;
    for (int n : hosts)
        entries << QStringLiteral("{\"ip\":\"%1\",\"mac\":\"%2\"}")
                       .arg(TestLan::hostAddress(n), TestLan::macOf(n));
    return QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Whether the PC's kernel holds a neighbour entry for host n: the kernel's own resolution leaves one,
// ARP requests of a packet socket do not.
bool kernelKnows(const TestLan &lan, int n)
{
    const Run r = run({QStringLiteral("ip"), QStringLiteral("-n"), lan.pcNamespace(), QStringLiteral("-4"),
                       QStringLiteral("neigh"), QStringLiteral("show"), TestLan::hostAddress(n)});
    return r.out.contains("lladdr");
}

bool forgetNeighbours(const TestLan &lan)
{
    return run({QStringLiteral("ip"), QStringLiteral("-n"), lan.pcNamespace(), QStringLiteral("neigh"),
                QStringLiteral("flush"), QStringLiteral("dev"), QStringLiteral("c0")})
               .exitCode == 0;
}

// A field of /proc/PID/status, such as "CapEff".
QByteArray statusField(qint64 pid, const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return "<gone>";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return "<missing>";
}

} // namespace

class TstArpHelper : public QObject
{
    Q_OBJECT

    TestLan m_lan;
    // Host 30 answers only after 150 ms, host 40 drops every first request; 10 is the PC itself.
    const QList<int> m_answering{1, 10, 20, 30, 40, 254};

    // A copy of the library with the built helper beside it, holding CAP_NET_RAW.
    static bool withBuiltHelper(NetprobeCopy &copy, bool capability)
    {
        return copy.addHelper(QStringLiteral(ARP_HELPER), capability);
    }

private slots:
    void initTestCase()
    {
        TESTLAN_REQUIRE();
        for (const char *tool : {"setpriv", "setcap"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
                QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin")})
                    .isEmpty())
                QSKIP(qPrintable(
                    QStringLiteral("needs %1 (util-linux, libcap2-bin)").arg(QLatin1String(tool))));
        }
        QVERIFY2(m_lan.up(TestLan::Options::lateAndLossy()), qPrintable(m_lan.error()));
    }

    void normalUserSweep_data()
    {
        QTest::addColumn<Helper>("helper");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("throughHelper");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("helper with the capability") << Helper::Built << QByteArray() << true << m_answering;
        QTest::newRow("no helper") << Helper::None << QByteArray() << false << m_answering;
        QTest::newRow("helper without the capability")
            << Helper::BuiltWithoutCapability << QByteArray() << false << m_answering;
        // Stand-ins that tell of a sweep where only host 99 answered. Told well, that is believed (the
        // first row); each other row spoils the telling in one way, which must make the library ignore
        // all of it and ask the kernel.
        const auto script = [](const QByteArray &before, const QByteArray &after, int untold = 10) {
            return "#!/bin/sh\n" + before + "n=1\nwhile [ $n -le 254 ]; do\n  case $n in 10|99|" +
                   QByteArray::number(untold) +
                   ") ;; *) printf 'silent 198.18.0.%d\\n' $n ;; esac\n  n=$((n + 1))\ndone\n"
                   "printf 'answer 198.18.0.99 02:18:00:00:00:63\\n'\n" +
                   after;
        };
        const QByteArray done = "printf 'done\\n'\n";
        QTest::newRow("stand-in, told well")
            << Helper::Script << script({}, done) << true << QList<int>{10, 99};
        QTest::newRow("stand-in fails")
            << Helper::Script << script({}, done + "exit 1\n") << false << m_answering;
        QTest::newRow("stand-in ends before done")
            << Helper::Script << script({}, {}) << false << m_answering;
        QTest::newRow("malformed line")
            << Helper::Script << script("printf 'answer 198.18.0.98\\n'\n", done) << false << m_answering;
        QTest::newRow("address outside the network")
            << Helper::Script << script("printf 'answer 10.1.2.3 02:00:00:00:00:01\\n'\n", done) << false
            << m_answering;
        QTest::newRow("address settled twice")
            << Helper::Script << script("printf 'silent 198.18.0.20\\n'\n", done) << false << m_answering;
        QTest::newRow("done before every address settled")
            << Helper::Script << script({}, done, 20) << false << m_answering;
        QTest::newRow("line after done")
            << Helper::Script << script({}, done + "printf 'silent 198.18.0.10\\n'\n") << false
            << m_answering;
        QTest::newRow("line without an end")
            << Helper::Script << script("printf '%070d' 0\n", done) << false << m_answering;
        QTest::newRow("never ends") << Helper::Script << script({}, done + "exec /bin/sleep 60\n") << false
                                    << m_answering;
    }
    void normalUserSweep()
    {
        QFETCH(Helper, helper);
        QFETCH(QByteArray, script);
        QFETCH(bool, throughHelper);
        QFETCH(QList<int>, found);
        NetprobeCopy copy(QStringLiteral(NETPROBE_LIBRARY));
        const QString driver = copy.addProgram(QStringLiteral(SWEEP_DRIVER));
        if (helper == Helper::Built || helper == Helper::BuiltWithoutCapability)
            withBuiltHelper(copy, helper == Helper::Built);
        else if (helper == Helper::Script)
            copy.addHelperScript(script);
        QVERIFY2(copy.ok(), qPrintable(copy.error()));
        QVERIFY(forgetNeighbours(m_lan));

        const Run r =
            run(m_lan.pcCommandAsNormalUser({driver, copy.libraryPath(), QStringLiteral("198.18.0")}));
        QVERIFY2(r.finished && r.exitCode == 0, r.err.constData());
        QList<QByteArray> lines = r.out.trimmed().split('\n');
        QVERIFY2(!lines.isEmpty() && lines.last().startsWith("result "), r.out.constData());
        // Entry by entry, so that a difference shows whole.
        QCOMPARE(QString::fromLatin1(lines.takeLast().mid(7)).split(QStringLiteral("},{")),
                 expectedText(found).split(QStringLiteral("},{")));
        QCOMPARE(lines, (QList<QByteArray>{"progress 0.254902", "progress 0.505882", "progress 0.756863",
                                           "progress 1.000000"}));
        QCOMPARE(kernelKnows(m_lan, 20), !throughHelper);
    }

    void helperRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("network not on the interface")
            << QStringList{QStringLiteral("c0"), QStringLiteral("198.19.0")};
        QTest::newRow("loopback") << QStringList{QStringLiteral("lo"), QStringLiteral("127.0.0")};
        QTest::newRow("no such interface")
            << QStringList{QStringLiteral("nope0"), QStringLiteral("198.18.0")};
        QTest::newRow("one argument more")
            << QStringList{QStringLiteral("c0"), QStringLiteral("198.18.0"), QStringLiteral("1")};
        QTest::newRow("an address, not a network")
            << QStringList{QStringLiteral("c0"), QStringLiteral("198.18.0.1")};
        QTest::newRow("octal octet") << QStringList{QStringLiteral("c0"), QStringLiteral("198.018.0")};
        QTest::newRow("interface as a path")
            << QStringList{QStringLiteral("../c0"), QStringLiteral("198.18.0")};
    }
    void helperRefuses()
    {
        QFETCH(QStringList, arguments);
        NetprobeCopy copy(QStringLiteral(NETPROBE_LIBRARY));
        QVERIFY(withBuiltHelper(copy, true));
        const Run r = run(m_lan.pcCommandAsNormalUser(QStringList{copy.helperPath()} + arguments));
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QByteArray());
    }

    void helperWithoutCapabilityCannotRun()
    {
        NetprobeCopy copy(QStringLiteral(NETPROBE_LIBRARY));
        QVERIFY(withBuiltHelper(copy, false));
        const Run r = run(m_lan.pcCommandAsNormalUser(
            {copy.helperPath(), QStringLiteral("c0"), QStringLiteral("198.18.0")}));
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.out, QByteArray());
    }

    void helperSweepsHoldingNoCapability()
    {
        NetprobeCopy copy(QStringLiteral(NETPROBE_LIBRARY));
        QVERIFY2(withBuiltHelper(copy, true), qPrintable(copy.error()));
        const QStringList command = m_lan.pcCommandAsNormalUser(
            {copy.helperPath(), QStringLiteral("c0"), QStringLiteral("198.18.0")});
        QProcess p;
        p.start(command.first(), command.mid(1));
        // By its first line the helper has its socket and must have let go of every capability.
        QVERIFY(p.waitForReadyRead(10000));
        const qint64 pid = p.processId();
        QCOMPARE(statusField(pid, "Name"), QByteArray("lanorix-arp-hel"));
        for (const QByteArray set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
            QCOMPARE(statusField(pid, set), QByteArray("0000000000000000"));
        QCOMPARE(statusField(pid, "NoNewPrivs"), QByteArray("1"));
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);

        // One line per address but its own, the answers with their MACs, then "done".
        QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.takeLast(), QByteArray("done"));
        QCOMPARE(lines.size(), 253);
        QStringList answers;
        for (const QByteArray &line : lines) {
            if (line.startsWith("answer "))
                answers << QString::fromLatin1(line);
            else
                QVERIFY2(QRegularExpression(QStringLiteral("^silent 198\\.18\\.0\\.\\d+$"))
                             .match(QString::fromLatin1(line))
                             .hasMatch(),
                         line.constData());
        }
        answers.sort();
        QStringList expected;
        for (int n : m_answering) {
            if (n != 10)
                expected << QStringLiteral("answer %1 %2")
                                .arg(TestLan::hostAddress(n), TestLan::macOf(n).toLower());
        }
        expected.sort();
        QCOMPARE(answers, expected);
    }
};

QTEST_GUILESS_MAIN(TstArpHelper)
#include "tst_arp_helper.moc"
