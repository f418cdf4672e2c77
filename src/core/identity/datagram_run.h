#pragma once

#include "core/identity/name_source.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include <functional>

// The frame a datagram source runs in: one UDP socket on an ephemeral port, the run's window, a
// second sending for what the network lost, and a cap on the datagrams read. Owned by the source.
class DatagramRun : public QObject
{
    Q_OBJECT

public:
    struct Plan
    {
        std::chrono::milliseconds resendAfter{300};
        int multicastTtl = 1;   // for sources that send to a group
        int maxDatagrams = 512; // read at most this many per run
        qsizetype maxDatagramSize = 9000;
    };

    // `send` is called at the start and once more after resendAfter; `read` gets each datagram.
    DatagramRun(const LookupRequest &request, const Plan &plan, std::function<void(QUdpSocket &)> send,
                std::function<void(const QNetworkDatagram &)> read, QObject *parent);

    // Closes the socket; no signal follows.
    void stop();
    // Closes the socket and emits finished(), as the end of the window does.
    void end();

    // The interface that holds the PC's address, for multicast.
    static QNetworkInterface interfaceOf(const QHostAddress &address);

signals:
    void finished();

private:
    void readAll();

    QUdpSocket *m_socket; // deleted later: it may be closed from inside its own signal
    QTimer m_resend;
    QTimer m_window;
    std::function<void(QUdpSocket &)> m_send;
    std::function<void(const QNetworkDatagram &)> m_read;
    int m_readCount = 0;
    Plan m_plan;
};
