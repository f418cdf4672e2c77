// The test LAN itself: hosts answer with their own MACs, nginx serves both paths, and "down" leaves
// nothing behind. Other tests build on it.
#include "test_lan.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Starts the program, waits at most 20 s and returns only its standard output; stderr and the exit
// status are dropped, so callers judge the result by what the output contains.
QString run(const QStringList &command)
{
    QProcess p;
    p.start(command.first(), command.mid(1));
    p.waitForFinished(20000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

class TstTestLan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void hostsAnswerAndDownRemovesEverything()
    {
        TESTLAN_REQUIRE();
        // Kept outside the inner scope so that, once the TestLan is destroyed, the check at the
        // end can still look for its namespace by name.
        QString netnsName;
        {
            TestLan lan;
            TestLan::Options o;
            o.hosts = {1, 254};
            o.slowHosts = {5};
            o.httpHost = 30;
            QVERIFY2(lan.up(o), qPrintable(lan.error()));
            netnsName = lan.pcNamespace();
            QVERIFY(run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("list")})
                        .contains(netnsName));

            // The range 0-999 must draw 206 Partial Content, which shows that nginx on host 30
            // serves the download path and honours ranges.
            const QString curl = run(lan.pcCommand(
                {QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-o"),
                 QStringLiteral("/dev/null"), QStringLiteral("-r"), QStringLiteral("0-999"),
                 QStringLiteral("-w"), QStringLiteral("%{http_code}"), QStringLiteral("--max-time"),
                 QStringLiteral("5"), QStringLiteral("http://198.18.0.30/1GB.zip")}));
            QCOMPARE(curl, QStringLiteral("206"));

            // A socket opened inside the scope reaches the LAN; nginx answers the upload path.
            int fd = -1;
            {
                // The socket belongs to the namespace that is current when it is created, so it
                // stays on the LAN after the scope ends and the connect below runs outside it.
                NetnsScope scope(lan.pcNamespace());
                QVERIFY(scope.ok());
                fd = ::socket(AF_INET, SOCK_STREAM, 0);
            }
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(80);
            inet_pton(AF_INET, "198.18.0.30", &to.sin_addr);
            QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
            const char request[] =
                "POST /upload.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\nAAA";
            // One less than sizeof, so that the array's closing NUL is not sent.
            QCOMPARE(::send(fd, request, sizeof request - 1, MSG_NOSIGNAL), qsizetype(sizeof request - 1));
            char reply[64] = {};
            // One byte is left zero so that QByteArray(reply) stops there; more than 12 bytes
            // covers "HTTP/1.1 200".
            QVERIFY(::recv(fd, reply, sizeof reply - 1, 0) > 12);
            ::close(fd);
            QVERIFY2(QByteArray(reply).startsWith("HTTP/1.1 200"), reply);

            const QString neigh = run(lan.pcCommand({QStringLiteral("ip"), QStringLiteral("neigh")}));
            // The last MAC byte, 1e, is 30 in hex, matching httpHost.
            QVERIFY2(neigh.contains(QStringLiteral("198.18.0.30 dev c0 lladdr 02:18:00:00:00:1e")),
                     qPrintable(neigh));
        }
        // By now the TestLan has been destroyed, and its namespace must be gone.
        QVERIFY(!run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("list")})
                     .contains(netnsName));
    }
};

QTEST_GUILESS_MAIN(TstTestLan)
#include "tst_testlan.moc"
