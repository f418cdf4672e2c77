// The connectivity checks resolve real names through the system resolver, so every case runs in
// a network namespace of its own: its hosts file knows one name, and its resolver address is
// loopback, where nobody answers (refused at once) or a silent socket swallows the question
// (the look-up limit must end the wait). Needs root; without it every case is skipped.

#include "core/connectivity/connectivity_controller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <system_error>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const char *const kNamespaceVariable = "LANORIX_CONNECTIVITY_NETNS";
const QString kNamePrefix = QStringLiteral("lnxconn");
const QString kKnownHost = QStringLiteral("probe.lanorix.test");
const QString kUnknownHost = QStringLiteral("absent.lanorix.test");

bool runIp(const QStringList &arguments)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
}

void removeNamespace(const QString &name)
{
    runIp({QStringLiteral("netns"), QStringLiteral("delete"), name});
    QDir(QStringLiteral("/etc/netns/") + name).removeRecursively();
}

// Namespaces left behind by runs that were killed before they could clean up.
void removeStaleNamespaces()
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
    ip.waitForFinished(10000);
    const QRegularExpression pattern(QStringLiteral("^%1(\\d+)\\b").arg(kNamePrefix));
    for (const QString &line : QString::fromLocal8Bit(ip.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = pattern.match(line);
        if (m.hasMatch() && !QFile::exists(QStringLiteral("/proc/") + m.captured(1)))
            removeNamespace(m.captured(0));
    }
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Builds the namespace, runs this same program inside it and removes the namespace again.
int runInOwnNamespace(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    removeStaleNamespaces();
    const QString name = kNamePrefix + QString::number(QCoreApplication::applicationPid());
    const QString etc = QStringLiteral("/etc/netns/") + name;
    int code = 1;
    if (runIp({QStringLiteral("netns"), QStringLiteral("add"), name}) &&
        runIp({QStringLiteral("-n"), name, QStringLiteral("link"), QStringLiteral("set"),
               QStringLiteral("lo"), QStringLiteral("up")}) &&
        QDir().mkpath(etc) &&
        writeFile(etc + QStringLiteral("/hosts"),
                  "127.0.0.1 localhost\n198.18.0.7 " + kKnownHost.toUtf8() + "\n") &&
        writeFile(etc + QStringLiteral("/resolv.conf"),
                  "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n") &&
        writeFile(etc + QStringLiteral("/nsswitch.conf"), "hosts: files dns\n")) {
        QStringList arguments{QStringLiteral("netns"), QStringLiteral("exec"), name,
                              QCoreApplication::applicationFilePath()};
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kNamespaceVariable), name);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral("ip"), arguments);
        if (child.waitForFinished(100000) && child.exitStatus() == QProcess::NormalExit)
            code = child.exitCode();
        else
            child.kill();
    } else {
        qWarning("could not build the test namespace %s", qPrintable(name));
    }
    removeNamespace(name);
    return code;
}

// A resolver that takes every question and never answers.
struct SilentResolver
{
    QUdpSocket socket;
    bool start() { return socket.bind(QHostAddress::LocalHost, 53); }
};

} // namespace

class ConnectivityTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (qEnvironmentVariableIsEmpty(kNamespaceVariable))
            QSKIP("needs root to build its own network namespace (none is touched outside it)");
    }

    void startsIdleAndAbsent()
    {
        ConnectivityController controller;
        QVERIFY(!controller.isOnline().has_value());
        QVERIFY(!controller.isChecking());
        QCOMPARE(controller.checkInterval(), 10s);
        QCOMPARE(controller.lookupTimeout(), 3s);
        QVERIFY(controller.findChildren<QTimer *>().isEmpty());
    }

    void resolvableNameIsOnline()
    {
        ConnectivityController controller(kKnownHost, 10s, 3s);
        QSignalSpy spy(&controller, &ConnectivityController::changed);
        controller.initialize();
        QVERIFY(controller.isChecking());
        QTRY_VERIFY_WITH_TIMEOUT(controller.isOnline().has_value(), 5000);
        QCOMPARE(controller.isOnline(), std::optional<bool>(true));
        QTRY_VERIFY(!controller.isChecking());
        QCOMPARE(spy.size(), 3); // checking, online, done
    }

    void refusedResolverIsOffline()
    {
        ConnectivityController controller(kUnknownHost, 10s, 3s);
        controller.initialize();
        QTRY_VERIFY_WITH_TIMEOUT(controller.isOnline().has_value(), 5000);
        QCOMPARE(controller.isOnline(), std::optional<bool>(false));
    }

    // The default probe host, with a resolver that never answers: the look-up limit decides.
    void silentResolverIsOfflineAfterTheLimit()
    {
        SilentResolver resolver;
        QVERIFY(resolver.start());
        ConnectivityController controller;
        QElapsedTimer clock;
        clock.start();
        controller.initialize();
        QTRY_VERIFY_WITH_TIMEOUT(controller.isOnline().has_value(), 6000);
        QCOMPARE(controller.isOnline(), std::optional<bool>(false));
        // Timers may fire up to 5 % early; a refused question would end within milliseconds.
        QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(resolver.socket.hasPendingDatagrams()); // the question really went to the resolver
        QTRY_VERIFY(!controller.isChecking());
    }

    void equalResultsNotifyOnlyForChecking()
    {
        ConnectivityController controller(kKnownHost, 150ms, 3s);
        controller.initialize();
        QTRY_VERIFY(controller.isOnline().has_value() && !controller.isChecking());
        QSignalSpy spy(&controller, &ConnectivityController::changed);
        QList<bool> checkingSeen;
        connect(&controller, &ConnectivityController::changed, this,
                [&] { checkingSeen.append(controller.isChecking()); });
        QTRY_COMPARE(spy.size(), 2); // the next tick: checking on, checking off
        QCOMPARE(checkingSeen, (QList<bool>{true, false}));
        QCOMPARE(controller.isOnline(), std::optional<bool>(true));
    }

    void initializeTwiceKeepsOneTimer()
    {
        ConnectivityController controller(kKnownHost, 150ms, 3s);
        controller.initialize();
        controller.initialize();
        QCOMPARE(controller.findChildren<QTimer *>().size(), 1);
        QTRY_VERIFY(controller.isOnline().has_value());
        QCOMPARE(controller.findChildren<QTimer *>().size(), 1);
    }

    // A check that cannot even start its look-up (no thread can be made) counts as offline and
    // still ends, so the next tick checks again instead of finding the last one forever running.
    void failedCheckStillEnds()
    {
        int calls = 0;
        auto resolver = [&calls](const QString &) -> QFuture<bool> {
            if (++calls == 1)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return QtFuture::makeReadyFuture(true);
        };
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Connectivity Check Error: ")));
        ConnectivityController controller(kKnownHost, 100ms, 3s, nullptr, resolver);
        controller.initialize();
        QCOMPARE(controller.isOnline(), std::optional<bool>(false));
        QVERIFY(!controller.isChecking());
        QTRY_COMPARE(controller.isOnline(), std::optional<bool>(true));
        QVERIFY(calls >= 2);
    }

    void disposeStopsTheChecks()
    {
        ConnectivityController controller(kKnownHost, 100ms, 3s);
        controller.initialize();
        QTRY_VERIFY(controller.isOnline().has_value() && !controller.isChecking());
        controller.dispose();
        QVERIFY(controller.findChildren<QTimer *>().isEmpty());
        QSignalSpy later(&controller, &ConnectivityController::changed);
        QVERIFY(!later.wait(500)); // five periods without a check
        QVERIFY(!controller.isChecking());
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty(kNamespaceVariable) && geteuid() == 0)
        return runInOwnNamespace(argc, argv);
    QCoreApplication app(argc, argv);
    ConnectivityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_connectivity_controller.moc"
