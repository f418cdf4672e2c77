/*
 * Tests the update feed parser and update service against a local TLS HTTP server, checking which
 * version comes back, which single debug line is logged and which request the server saw. A
 * message handler installed in init collects debug messages into a shared list that init clears
 * and cleanup releases by restoring the previous handler. Failures are checked both through that
 * log and through the failure field of UpdateCheck. Each network test starts a loopback server
 * with the certificate made once in initTestCase, points a service at it with installed version
 * 1.9.3, and blocks on the returned task. Data-driven tests also cover version comparison and
 * which download URLs may be opened.
 */
#include "await_task.h"
#include "core/models/app_update_info.h"
#include "services/update_feed.h"
#include "services/update_service.h"
#include "test_http_server.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Filled only by captureLog and read by every test, so its contents are exact only between init
// and cleanup.
QStringList g_log;

// Ignores the context and keeps only QtDebugMsg text, so warnings or other message types never
// reach the list that tests compare exactly.
void captureLog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        g_log.append(message);
}

// Splices raw JSON fragments into the document text, so rows can pass deliberately wrong pieces
// such as a string for latest or null for history. For example, feed of the object with version
// 1.9.3 gives the latest object followed by an empty history array.
QByteArray feed(const QByteArray &latest, const QByteArray &history = "[]")
{
    return "{\"latest\":" + latest + ",\"history\":" + history + "}";
}

} // namespace

class UpdateServiceTest : public QObject
{
    Q_OBJECT

    QSslCertificate m_certificate;
    QSslKey m_key;
    // Whatever handler was active before init; cleanup puts it back so handlers do not pile up
    // across tests.
    QtMessageHandler m_previousHandler = nullptr;

    // The port is the one listenOnLoopback bound, so this is only meaningful after listening
    // succeeded.
    QUrl feedUrl(const TestHttpServer &server) const
    {
        return QUrl(QStringLiteral("https://localhost:%1/releases.json").arg(server.serverPort()));
    }

private slots:
    void initTestCase()
    {
        // Test mode sends QStandardPaths lookups to test-specific locations instead of the user's
        // real ones.
        QStandardPaths::setTestModeEnabled(true);
        QString error;
        // Made once with the true flag and reused by every network test;
        // untrustedCertificateIsRefused makes its own with false.
        QVERIFY2(makeLoopbackCertificate(true, &m_certificate, &m_key, &error), qPrintable(error));
    }

    void init()
    {
        g_log.clear();
        // Installed per test, so each test sees only the messages it caused.
        m_previousHandler = qInstallMessageHandler(captureLog);
    }

    void cleanup() { qInstallMessageHandler(m_previousHandler); }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected"); // 2: the comparison fails

        // Parts compare as numbers: 10 is greater than 9, although the text "1.10" sorts before
        // "1.9".
        QTest::newRow("numeric, not text") << "1.10.0"
                                           << "1.9.3" << 1;
        QTest::newRow("shorter but higher") << "2"
                                            << "1.9.9" << 1;
        // Absent parts count as 0, so "1.0" and "1.0.0" are equal in both argument orders.
        QTest::newRow("missing parts are 0") << "1.0"
                                             << "1.0.0" << 0;
        // Only three parts are compared, yet the next rows show the fourth must still parse and
        // suffixes are rejected outright.
        QTest::newRow("fourth part ignored") << "1.2.3.9"
                                             << "1.2.3" << 0;
        QTest::newRow("lower") << "1.2"
                               << "1.10" << -1;
        QTest::newRow("pre-release suffix") << "1.2.3-beta"
                                            << "1.2.3" << 2;
        QTest::newRow("build suffix") << "1.2.3+4"
                                      << "1.2.3" << 2;
        QTest::newRow("fourth part still parsed") << "1.2.3.x"
                                                  << "1.2.3" << 2;
        QTest::newRow("empty") << ""
                               << "1.0.0" << 2;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // The sentinel 2 can never be a comparison result, so it marks rows where compareVersions
        // must throw std::invalid_argument instead.
        if (expected == 2) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UpdateFeed::compareVersions(a, b));
            return;
        }
        QCOMPARE(UpdateFeed::compareVersions(a, b), expected);
        // Swapping the arguments must negate the result: "1.2" against "1.10" is -1, so "1.10"
        // against "1.2" must be 1.
        QCOMPARE(UpdateFeed::compareVersions(b, a), -expected);
    }

    void feeds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedVersion"); // empty: no update
        QTest::addColumn<QString>("expectedLog");     // empty: nothing logged

        // Sets every latest field; only the "newer" row inspects them, one by one.
        const QByteArray full =
            R"({"version":"1.10.0","build_number":42,"release_notes":{"en":"Faster","pt":"Mais rápido"},
                                    "force_update":false,"url":"https://example.test/d","release_date":"2026-12-01"})";
        QTest::newRow("newer")
            << 200
            << feed(full, R"([{"version":"1.9.3","build_number":41,"notes":{"en":"x"},"critical":true}])")
            << "1.10.0"
            << "";
        // The installed version is 1.9.3, so only a strictly newer latest counts as an update.
        QTest::newRow("equal") << 200 << feed(R"({"version":"1.9.3"})") << ""
                               << "";
        QTest::newRow("only three positions") << 200 << feed(R"({"version":"1.9.3.7"})") << ""
                                              << "";
        QTest::newRow("older") << 200 << feed(R"({"version":"1.9.2"})") << ""
                               << "";
        // A null url and a null history take defaults instead of failing the parse, and the update
        // is still reported.
        QTest::newRow("nulls take defaults")
            << 200 << feed(R"({"version":"2.0.0","url":null})", "null") << "2.0.0"
            << "";
        // A missing latest surfaces as an empty version string, the same error path as the empty
        // row in compareVersions.
        QTest::newRow("missing latest") << 200 << QByteArray(R"({"history":[]})") << ""
                                        << "Error parsing update info: invalid version \"\"";
        QTest::newRow("number in release_notes")
            << 200 << feed(R"({"version":"9.0.0","release_notes":{"en":1}})") << ""
            << "Error parsing update info: \"release_notes.en\" must be a string";
        QTest::newRow("build_number as string")
            << 200 << feed(R"({"version":"9.0.0","build_number":"42"})") << ""
            << "Error parsing update info: \"build_number\" must be an integer";
        QTest::newRow("build_number fractional")
            << 200 << feed(R"({"version":"9.0.0","build_number":4.5})") << ""
            << "Error parsing update info: \"build_number\" must be an integer";
        QTest::newRow("force_update as string")
            << 200 << feed(R"({"version":"9.0.0","force_update":"yes"})") << ""
            << "Error parsing update info: \"force_update\" must be a boolean";
        // History entries are validated too, so one bad entry fails the whole check although
        // latest alone decides the result.
        QTest::newRow("unused history entry wrong")
            << 200 << feed(R"({"version":"9.0.0"})", R"([{"critical":"no"}])") << ""
            << "Error parsing update info: \"critical\" must be a boolean";
        QTest::newRow("history not array") << 200 << feed(R"({"version":"9.0.0"})", "{}") << ""
                                           << "Error parsing update info: \"history\" must be an array";
        QTest::newRow("latest not object") << 200 << QByteArray(R"({"latest":"9.0.0"})") << ""
                                           << "Error parsing update info: \"latest\" must be an object";
        QTest::newRow("array document") << 200 << QByteArray("[1,2]") << ""
                                        << "Invalid JSON format: expected Map";
        // Only the prefix is fixed; the rest of the line is the parser's own message.
        QTest::newRow("not json") << 200 << QByteArray("<html>maintenance</html>") << ""
                                  << "Error checking for updates: ";
        // A non-200 status is logged with its code and the body is not parsed.
        QTest::newRow("404") << 404 << QByteArray("not found") << ""
                             << "Failed to fetch update info: 404";
    }

    void feeds()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedVersion);
        QFETCH(QString, expectedLog);

        TestHttpServer server;
        server.useTls(m_certificate, m_key);
        server.setResponse({status, "application/json; charset=utf-8", body});
        QVERIFY(server.listenOnLoopback());
        UpdateService service(feedUrl(server), QStringLiteral("1.9.3"));

        // What the settings screen's check learns: the failure, when there is one, is the logged line.
        const UpdateCheck result = awaitTask(service.check(true));
        // Bound to a member of the const local, so it stays valid for the rest of the test.
        const std::optional<AppUpdateInfo> &info = result.update;
        QCOMPARE(info.has_value(), !expectedVersion.isEmpty());
        if (info) {
            QCOMPARE(info->latest.version, expectedVersion);
            // Only the "newer" row carries the full field set, so the detailed checks run for it
            // alone.
            if (qstrcmp(QTest::currentDataTag(), "newer") == 0) {
                QCOMPARE(info->latest.buildNumber, 42);
                QCOMPARE(info->latest.releaseNotes.value(QStringLiteral("pt")),
                         QString::fromUtf8("Mais rápido"));
                QCOMPARE(info->latest.url, QStringLiteral("https://example.test/d"));
                QCOMPARE(info->latest.releaseDate, QStringLiteral("2026-12-01"));
                QCOMPARE(info->history.size(), 1);
                QVERIFY(info->history.first().critical);
            }
        }
        if (expectedLog.isEmpty()) {
            QCOMPARE(g_log, QStringList());
            QCOMPARE(result.failure, std::nullopt);
        } else {
            // Exactly one line is logged, and the failure handed back is that same line word for
            // word.
            QCOMPARE(g_log.size(), 1);
            QVERIFY2(g_log.first().startsWith(expectedLog), qPrintable(g_log.first()));
            QCOMPARE(result.failure, std::optional(g_log.first()));
        }

        // Every row, even failing ones, makes exactly one GET to the feed path with the fixed
        // User-Agent header.
        QCOMPARE(server.requests().size(), 1);
        const QByteArray head = server.requests().first();
        QVERIFY(head.startsWith("GET /releases.json HTTP/1.1\r\n"));
        QVERIFY2(head.contains("\r\nUser-Agent: Lanorix/1.0\r\n"), head.constData());
    }

    void disabledChecksSendNothingForcedChecksDo()
    {
        TestHttpServer server;
        server.useTls(m_certificate, m_key);
        server.setResponse({200, "application/json", feed(R"({"version":"1.10.0"})")});
        QVERIFY(server.listenOnLoopback());
        UpdateService service(feedUrl(server), QStringLiteral("1.9.3"));

        // A false first argument means the user disabled checks: nothing is returned, one line is
        // logged and no request is sent.
        QVERIFY(!awaitTask(service.checkForUpdates(false)).has_value());
        QCOMPARE(g_log, QStringList{QStringLiteral("Update check disabled by user.")});
        QCOMPARE(server.requests().size(), 0);

        // The true second argument forces the check despite the user setting, so one request now
        // arrives.
        const auto forced = awaitTask(service.checkForUpdates(false, true));
        QVERIFY(forced.has_value());
        QCOMPARE(forced->latest.version, QStringLiteral("1.10.0"));
        QCOMPARE(server.requests().size(), 1);
    }

    void untrustedCertificateIsRefused()
    {
        QSslCertificate certificate;
        QSslKey key;
        QString error;
        // The false flag makes a certificate the service must refuse.
        QVERIFY2(makeLoopbackCertificate(false, &certificate, &key, &error), qPrintable(error));
        TestHttpServer server;
        server.useTls(certificate, key);
        server.setResponse({200, "application/json", feed(R"({"version":"9.0.0"})")});
        QVERIFY(server.listenOnLoopback());
        UpdateService service(feedUrl(server), QStringLiteral("1.9.3"));

        // The TLS handshake fails before any request is read, so the server records nothing and
        // one error line is logged.
        QVERIFY(!awaitTask(service.checkForUpdates(true)).has_value());
        QCOMPARE(g_log.size(), 1);
        QVERIFY2(g_log.first().startsWith(QStringLiteral("Error checking for updates: ")),
                 qPrintable(g_log.first()));
        QCOMPARE(server.requests().size(), 0);
    }

    // A feed server that takes the connection and never answers: the check ends by itself, as
    // an unreachable feed does, so the settings button does not wait forever.
    void silentFeedEndsTheCheck()
    {
        TestHttpServer server;
        server.useTls(m_certificate, m_key);
        // The server accepts the connection but never answers.
        server.setSilent(true);
        QVERIFY(server.listenOnLoopback());
        // The third argument caps the wait at 1000 ms, and the logged message quotes that value.
        UpdateService service(feedUrl(server), QStringLiteral("1.9.3"), std::chrono::milliseconds(1000));

        // The outer wait of 10000 ms is ten times the service limit, so the service's own timeout
        // must be what ends the check.
        const UpdateCheck result = awaitTask(service.check(true, true), 10000);
        QVERIFY(!result.update);
        QCOMPARE(g_log, QStringList{QStringLiteral("Error checking for updates: no answer within 1000 ms")});
        QCOMPARE(result.failure, std::optional(g_log.first()));
    }

    void openableUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");

        // Only http and https with a host are openable; the scheme is matched without regard to
        // case and surrounding blanks are trimmed.
        QTest::newRow("https") << "https://lanorix.app/download/1.10.0" << true;
        QTest::newRow("http") << "http://lanorix.app/download" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://lanorix.app/d" << true;
        QTest::newRow("surrounding blanks") << "  https://lanorix.app/d " << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("windows path") << "C:\\Windows\\System32\\calc.exe" << false;
        QTest::newRow("unc share") << "\\\\host\\share\\setup.exe" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom handler") << "ms-settings:privacy" << false;
        QTest::newRow("ftp") << "ftp://lanorix.app/d" << false;
        // A scheme without a host is refused, as are paths and shares that have no scheme at all.
        QTest::newRow("no host") << "https:///d" << false;
        QTest::newRow("relative") << "download/latest" << false;
        QTest::newRow("empty") << "" << false;
    }

    void openableUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        const std::optional<QUrl> result = openableUpdateUrl(url);
        QCOMPARE(result.has_value(), openable);
        if (result)
            QVERIFY(result->scheme() == QLatin1String("https") || result->scheme() == QLatin1String("http"));
    }
};

// Runs without a GUI application, since no widgets are involved.
QTEST_GUILESS_MAIN(UpdateServiceTest)
#include "tst_update_service.moc"
