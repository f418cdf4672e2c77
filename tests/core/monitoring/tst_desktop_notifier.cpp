// Alerts through a real notification service: python3-dbusmock's notification daemon on a private
// session bus of the test's own, which records every call. A click comes back as the service's
// ActionInvoked signal; a bus without the service sends the alert to the fallback.
#include "core/monitoring/desktop_notifier.h"
#include "monitor_test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Debian's python3 carries python3-dbusmock; a python of another installation may not.
const QString python = QStringLiteral("/usr/bin/python3");

// A session bus of the test's own, gone with the object.
class PrivateBus
{
public:
    // Starts dbus-daemon in the foreground with --print-address=1, which makes it write its bus
    // address as a line on standard output. If the process fails to start, the address stays
    // empty, and the tests check for that first.
    PrivateBus()
    {
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return;
        // Waits at most 50 rounds of 100 ms, about 5 seconds, for the address line. If no line
        // arrives, readLine gives nothing and the address is empty.
        for (int i = 0; i < 50 && !m_daemon.canReadLine(); ++i)
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Closes the named client connection before killing the daemon. A later connectToBus with the
    // same name then opens a new connection instead of reusing one whose bus is gone.
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(m_name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString address() const { return m_address; }
    // Keeps only the last name passed, so the destructor closes that connection alone.
    QDBusConnection connect(const QString &name)
    {
        m_name = name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_name;
};

// The mock notification daemon on `bus`, logging every call to a file.
class MockNotifications
{
public:
    // Runs dbusmock with its notification_daemon template. It reaches the private bus because
    // DBUS_SESSION_BUS_ADDRESS is set in the child's environment. The mock's stderr is forwarded,
    // so its errors show in the test output.
    MockNotifications(const QString &busAddress, QDBusConnection bus, const QString &log)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        m_mock.setProcessEnvironment(env);
        m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_mock.start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                              QStringLiteral("notification_daemon"), QStringLiteral("-l"), log});
        // Polls the bus for the notification service name up to 100 times, 50 ms apart. qWait
        // keeps the event loop running between polls. If the name never appears, isReady stays
        // false.
        for (int i = 0; i < 100 && !m_ready; ++i) {
            m_ready = bus.interface()->isServiceRegistered(DesktopNotifier::service);
            if (!m_ready)
                QTest::qWait(50);
        }
    }
    // Asks the mock to exit first and kills it only if it is still running after 5 seconds.
    ~MockNotifications()
    {
        m_mock.terminate();
        if (!m_mock.waitForFinished(5000))
            m_mock.kill();
    }
    bool isReady() const { return m_ready; }

private:
    QProcess m_mock;
    bool m_ready = false;
};

// Gives an empty array when the file can't be opened, for example before the mock has created its
// log. Polling then reads this as zero calls.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private slots:
    // QProcess::execute gives a nonzero result when the interpreter can't start or the import
    // fails, and either case skips every test here.
    void initTestCase()
    {
        if (!QFile::exists(python) ||
            QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
            QSKIP("python3-dbusmock is not installed (scripts/install-deps installs it)");
    }

    void alertsReachTheServiceAndClicksComeBack()
    {
        PrivateBus busProcess;
        QVERIFY(!busProcess.address().isEmpty());
        QDBusConnection bus = busProcess.connect(QStringLiteral("notifier-test"));
        QVERIFY(bus.isConnected());
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("calls.log"));
        MockNotifications mock(busProcess.address(), bus, log);
        QVERIFY(mock.isReady());

        // The fallback is set but must stay empty, because the service answers every call.
        DesktopNotifier notifier(bus);
        RecordingNotifier fallback;
        notifier.setFallback(&fallback);
        QSignalSpy activated(&notifier, &Notifier::activated);
        notifier.notify(Alert{AlertKind::NewDevices, QStringLiteral("A new device joined your network"),
                              QStringLiteral("192.168.1.21 (02:18:00:00:00:15)")});
        notifier.notify(Alert{AlertKind::SlowSpeed, QStringLiteral("Your internet connection is slow"),
                              QStringLiteral("below your limit")});

        // Polls the call log for up to 5 seconds until it holds two occurrences of "Notify", one
        // for each alert sent.
        QTRY_COMPARE_WITH_TIMEOUT(contents(log).count("Notify"), 2, 5000);
        const QByteArray calls = contents(log);
        QVERIFY2(calls.contains("A new device joined your network"), calls.constData());
        QVERIFY(calls.contains("192.168.1.21 (02:18:00:00:00:15)"));
        QVERIFY(calls.contains("Your internet connection is slow"));
        QVERIFY(calls.contains("\"default\""));
        QVERIFY(calls.contains("\"Lanorix\""));
        QVERIFY(fallback.shown.isEmpty());

        // The mock numbers notifications from 1: a click on the second opens the speed history.
        QDBusMessage click = QDBusMessage::createMethodCall(DesktopNotifier::service, DesktopNotifier::path,
                                                            QStringLiteral("org.freedesktop.DBus.Mock"),
                                                            QStringLiteral("EmitSignal"));
        // EmitSignal takes an interface (empty here), the signal name, its D-Bus signature "us",
        // and the arguments. Here that is notification id 2 with the action key "default".
        click << QString() << QStringLiteral("ActionInvoked") << QStringLiteral("us")
              << QVariantList{uint(2), QStringLiteral("default")};
        // An error reply here would mean the mock refused the emit, so the check below would not
        // test the notifier.
        QVERIFY(bus.call(click).type() == QDBusMessage::ReplyMessage);
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("history"));

        // Another program's notification, or one closed already, brings nothing forward.
        QDBusMessage closed = QDBusMessage::createMethodCall(DesktopNotifier::service, DesktopNotifier::path,
                                                             QStringLiteral("org.freedesktop.DBus.Mock"),
                                                             QStringLiteral("EmitSignal"));
        // Closes notification 1 with reason 2. A later click on id 1 must then be ignored.
        closed << QString() << QStringLiteral("NotificationClosed") << QStringLiteral("uu")
               << QVariantList{uint(1), uint(2)};
        // The replies are not checked: only the absence of an activated signal matters below.
        bus.call(closed);
        QDBusMessage late = click;
        late.setArguments({QString(), QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                           QVariantList{uint(1), QStringLiteral("default")}});
        bus.call(late);
        QDBusMessage foreign = click;
        foreign.setArguments({QString(), QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                              QVariantList{uint(77), QStringLiteral("default")}});
        bus.call(foreign);
        // Gives the three signals 200 ms of event processing to arrive, so that an unwanted
        // activation would be counted before the final compare.
        QTest::qWait(200);
        QCOMPARE(activated.size(), 1);
    }

    // No service on the bus: the failure is logged and the alert goes to the fallback, never lost.
    void withoutTheServiceTheFallbackShowsIt()
    {
        // No mock is started, so the notification service name is absent from this bus.
        PrivateBus busProcess;
        QDBusConnection bus = busProcess.connect(QStringLiteral("notifier-test-empty"));
        QVERIFY(bus.isConnected());
        DesktopNotifier notifier(bus);
        RecordingNotifier fallback;
        notifier.setFallback(&fallback);
        const Alert alert{AlertKind::GatewayChanged, QStringLiteral("title"), QStringLiteral("body")};
        // The expected debug line must be emitted; otherwise QtTest reports it as missing.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Notification error: .*ServiceUnknown")));
        notifier.notify(alert);
        // Polled, since the fallback may receive the alert only after notify has returned.
        QTRY_COMPARE(fallback.shown, QList<Alert>{alert});

        // And without any bus, or fallback, nothing throws.
        DesktopNotifier unconnected(QDBusConnection(QStringLiteral("never-connected")));
        // A connection named but never opened is not connected. No fallback is set, so only the
        // debug line is expected.
        QTest::ignoreMessage(QtDebugMsg, "Notification error: no session bus");
        unconnected.notify(alert);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
