/*
 * Runs the HTTP client stack against a local test server. One table drives ApiClient::getJsonList
 * through status codes, content types and bodies. Each row expects either a count of JSON objects
 * or an exception whose kind and message are checked together. Other tests check the exact
 * permission message. They also check how DevicesController behaves with no service listening,
 * with a server that never answers and with an error answer. exceptionText turns a caught
 * exception into one string, a kind prefix plus its text, so each row can compare both with one
 * startsWith.
 */
#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/devices_api.h"
#include "await_task.h"
#include "controllers/devices_controller.h"
#include "services/backend_service.h"
#include "task_outcome.h"
#include "test_http_server.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

QUrl devicesUrl(quint16 port)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/devices").arg(port));
}

// A loopback port with nobody listening on it.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port; closing the server right away leaves nothing
    // listening on it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString exceptionText(const std::exception_ptr &error)
{
    // The first matching handler wins, so the prefix names the first listed type the error
    // matches. An exception not derived from std::exception passes through uncaught.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return QStringLiteral("api:") + e.toString();
    } catch (const BackendPermissionException &e) {
        return QStringLiteral("permission:") + e.toString();
    } catch (const TransportException &e) {
        return QStringLiteral("transport:") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QStringLiteral("other:") + QString::fromUtf8(e.what());
    }
}

} // namespace

class BackendClientTest : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard paths at test locations, so the client code does not touch the
    // user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultEndpointIsLocalDevices()
    {
        QCOMPARE(BackendService::defaultEndpoint(), QUrl(QStringLiteral("http://127.0.0.1:8000/devices")));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedError");
        QTest::addColumn<int>("expectedObjects");

        // A 403 always becomes the permission error with its default message, whatever detail the
        // body carries.
        QTest::newRow("403") << 403 << QByteArray("application/json") << QByteArray(R"({"detail":"x"})")
                             << QStringLiteral("permission:") + BackendPermissionException::defaultMessage()
                             << 0;
        QTest::newRow("500 detail") << 500 << QByteArray("application/json")
                                    << QByteArray(R"({"detail":"boom"})")
                                    << QStringLiteral("api:ApiException(statusCode: 500, message: boom)")
                                    << 0;
        // The body is encoded in the charset the content type declares, and the expected message
        // shows it decoded correctly, so the client must honour the declared charset.
        QTest::newRow("500 detail in declared latin-1")
            << 500 << QByteArray("application/json; charset=iso-8859-1")
            << QByteArray("{\"detail\":\"falha na a\xe7\xe3o\"}")
            << QStringLiteral("api:ApiException(statusCode: 500, message: falha na ação)") << 0;
        // An empty detail, an empty body and a non-JSON body all leave only the status code in the
        // message.
        QTest::newRow("500 empty detail")
            << 500 << QByteArray("application/json") << QByteArray(R"({"detail":""})")
            << QStringLiteral("api:ApiException(statusCode: 500)") << 0;
        QTest::newRow("500 empty body") << 500 << QByteArray() << QByteArray()
                                        << QStringLiteral("api:ApiException(statusCode: 500)") << 0;
        QTest::newRow("500 not json") << 500 << QByteArray("text/html") << QByteArray("<h1>oops</h1>")
                                      << QStringLiteral("api:ApiException(statusCode: 500)") << 0;
        // A success status with an object instead of an array is still an ApiException, carrying
        // status 200.
        QTest::newRow("200 object")
            << 200 << QByteArray("application/json") << QByteArray(R"({"devices":[]})")
            << QStringLiteral("api:ApiException(statusCode: 200, message: Resposta inesperada do servidor.)")
            << 0;
        // Malformed JSON on a success status is a transport error; only the prefix is compared,
        // since the parser's text may vary.
        QTest::newRow("200 not json") << 200 << QByteArray("application/json") << QByteArray("[1,")
                                      << QStringLiteral("transport:") << 0;
        // Only the one object in the array survives; numbers, strings, null and nested arrays are
        // dropped, so the count is 1.
        QTest::newRow("200 mixed array")
            << 200 << QByteArray("application/json")
            << QByteArray(R"([1, {"ip":"192.168.0.9"}, "x", null, [2]])") << QString() << 1;
        // Any success status is accepted, and an empty array yields zero objects without error.
        QTest::newRow("201 empty array")
            << 201 << QByteArray("application/json") << QByteArray("[]") << QString() << 0;
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedError);
        QFETCH(int, expectedObjects);

        TestHttpServer server;
        server.setResponse({status, contentType, body});
        QVERIFY(server.listenOnLoopback());
        ApiClient client(std::make_shared<BackendService>(devicesUrl(server.serverPort())));

        const TaskOutcome<QList<QJsonObject>> outcome = waitForOutcome(client.getJsonList());
        // An empty expected error marks a row that must succeed.
        if (expectedError.isEmpty()) {
            QVERIFY(!outcome.error);
            QCOMPARE(outcome.value->size(), expectedObjects);
            if (expectedObjects == 1)
                QCOMPARE(outcome.value->first().value(QStringLiteral("ip")).toString(),
                         QStringLiteral("192.168.0.9"));
        } else {
            QVERIFY(outcome.error);
            // A prefix match lets the transport row ignore the parser's wording; on failure the
            // full text is printed.
            QVERIFY2(exceptionText(outcome.error).startsWith(expectedError),
                     qPrintable(exceptionText(outcome.error)));
        }
        // One plain GET of the path.
        QCOMPARE(server.requests().size(), 1);
        // Each case must send exactly one request, with no retry, and the request line must be a
        // GET of the path.
        QVERIFY(server.requests().first().startsWith("GET /devices HTTP/1.1\r\n"));
    }

    void permissionMessageIsExact()
    {
        const QString expected =
            QString::fromUtf8("Permissão insuficiente para escanear a rede.\nNo Linux, execute:\n"
                              " sudo setcap cap_net_raw,cap_net_admin=eip backend/backend_app\n"
                              "No Windows, execute o app como Administrador.");
        QCOMPARE(BackendPermissionException().toString(), expected);
        QCOMPARE(QString::fromUtf8(BackendPermissionException().what()), expected);
    }

    void noServiceFailsFastAndControllerNotifiesTwice()
    {
        const QUrl url = devicesUrl(closedPort());
        ApiClient client(std::make_shared<BackendService>(url));
        const auto outcome = waitForOutcome(client.getJsonList());
        QVERIFY(outcome.error);
        QVERIFY(exceptionText(outcome.error).startsWith(QStringLiteral("transport:")));

        // The controller's own client hits the same closed port. The controller must swallow the
        // error, log it and still emit changed twice.
        DevicesController controller(DevicesApi(ApiClient(std::make_shared<BackendService>(url))));
        QSignalSpy spy(&controller, &DevicesController::changed);
        // The debug line must start with the error prefix and mention the refused connection.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Error fetching devices: .*refused")));
        QElapsedTimer clock;
        clock.start();
        awaitTask(controller.fetchDevices());
        // A refused connection fails at once instead of waiting for the request time limit, so 5
        // seconds is a generous bound.
        QCOMPARE(spy.size(), 2);
        // A refused connection must not hold start-up: it is far inside the request time limit.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void silentServiceHitsTheTimeLimit()
    {
        TestHttpServer server;
        server.setSilent(true);
        QVERIFY(server.listenOnLoopback());
        // The 300 ms time limit makes the fetch end quickly against a server that never answers.
        DevicesController controller(DevicesApi(ApiClient(std::make_shared<BackendService>(
            devicesUrl(server.serverPort()), std::chrono::milliseconds(300)))));
        QSignalSpy spy(&controller, &DevicesController::changed);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error fetching devices: ")));
        awaitTask(controller.fetchDevices());
        QCOMPARE(spy.size(), 2);
        // The time limit ends the fetch after one request, without a retry.
        QCOMPARE(server.requests().size(), 1);
    }

    void controllerSwallowsErrorAnswers()
    {
        TestHttpServer server;
        server.setResponse({403, "application/json", "{}"});
        QVERIFY(server.listenOnLoopback());
        DevicesController controller(
            DevicesApi(ApiClient(std::make_shared<BackendService>(devicesUrl(server.serverPort())))));
        QSignalSpy spy(&controller, &DevicesController::changed);
        // The logged error carries the permission message, which shows a 403 reaches the
        // controller as that error and is not rethrown.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "^Error fetching devices: Permissão insuficiente")));
        awaitTask(controller.fetchDevices());
        QCOMPARE(spy.size(), 2);
    }
};

QTEST_GUILESS_MAIN(BackendClientTest)
#include "tst_backend_client.moc"
