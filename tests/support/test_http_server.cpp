/*
 * Accepts loopback connections, wraps each in a plain or TLS socket, and serves it on its own:
 * bytes pile up in a buffer until the blank line that ends the request head, the head is recorded
 * and requestReceived emitted, then unless silent the one configured response is sent and the
 * connection closed. useTls() must come before connections arrive, since incomingConnection()
 * reads m_tls as each one comes in. makeLoopbackCertificate() supplies a certificate and key by
 * running the openssl tool.
 */
#include "test_http_server.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

TestHttpServer::TestHttpServer(QObject *parent) : QTcpServer(parent) {}

void TestHttpServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_certificate = certificate;
    m_key = key;
    m_tls = true;
}

bool TestHttpServer::listenOnLoopback()
{
    // Port 0 lets the system pick a free port; serverPort() then tells which.
    return listen(QHostAddress::LocalHost, 0);
}

void TestHttpServer::incomingConnection(qintptr descriptor)
{
    if (!m_tls) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        serve(socket);
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // The server asks nothing of the client's certificate.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // serve() connects readyRead before the handshake starts, so no decrypted data can arrive
    // unseen.
    serve(socket);
    socket->startServerEncryption();
}

void TestHttpServer::serve(QTcpSocket *socket)
{
    // One buffer per connection, shared with the lambda, so a head split over several reads joins
    // up.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Only the head is kept; any body bytes that came with it are dropped by the clear below.
        m_requests.append(buffer->left(end));
        buffer->clear();
        emit requestReceived();
        if (m_silent)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_response.status) + " Test\r\n";
        if (!m_response.contentType.isEmpty())
            reply += "Content-Type: " + m_response.contentType + "\r\n";
        reply += "Content-Length: " + QByteArray::number(m_response.body.size()) + "\r\n";
        // Content-Length matches the body and the connection is closed afterwards;
        // disconnectFromHost waits for the written reply to go out first.
        reply += "Connection: close\r\n\r\n" + m_response.body;
        socket->write(reply);
        socket->disconnectFromHost();
    });
}

bool makeLoopbackCertificate(bool trust, QSslCertificate *certificate, QSslKey *key, QString *error)
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
                   keyPath, QStringLiteral("-out"), certPath});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certPath);
    QFile keyFile(keyPath);
    if (certs.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the generated certificate");
        return false;
    }
    *certificate = certs.first();
    *key = QSslKey(&keyFile, QSsl::Ec);
    if (key->isNull()) {
        *error = QStringLiteral("cannot read the generated key");
        return false;
    }
    if (!trust)
        return true;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(*certificate);
    QSslConfiguration::setDefaultConfiguration(config);
    return true;
}
