#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

// A small HTTP/1.1 peer on loopback for the clients' tests: answers every request with one canned
// response (or never, to test time limits), over plain TCP or TLS with a certificate the test made.
class TestHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Response
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
    };

    explicit TestHttpServer(QObject *parent = nullptr);

    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    void setResponse(Response response) { m_response = std::move(response); }
    void setSilent(bool silent) { m_silent = silent; }
    bool listenOnLoopback();

    // The head (request line and headers) of every request received, in order.
    const QList<QByteArray> &requests() const { return m_requests; }

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket);

    QSslCertificate m_certificate;
    QSslKey m_key;
    bool m_tls = false;
    bool m_silent = false;
    Response m_response;
    QList<QByteArray> m_requests;
};

// Makes a self-signed certificate for 127.0.0.1 and localhost with the openssl tool and, when asked,
// adds it to the default trust store of this process. Returns false (with the reason) on failure.
bool makeLoopbackCertificate(bool trust, QSslCertificate *certificate, QSslKey *key, QString *error);
