/*
 * Runs one UDP exchange for a name source. The constructor binds a socket to an ephemeral IPv4
 * port, aims multicast at the interface holding the PC's address, and arms a window timer plus an
 * optional resend timer. Sending goes through the caller's send callback, and received datagrams
 * pass through readAll to the read callback. The run closes either through stop, silently, or
 * through end, which emits finished.
 */
#include "core/identity/datagram_run.h"

#include <QNetworkDatagram>
#include <QVariant>

DatagramRun::DatagramRun(const LookupRequest &request, const Plan &plan,
                         std::function<void(QUdpSocket &)> send,
                         std::function<void(const QNetworkDatagram &)> read, QObject *parent)
    : QObject(parent), m_socket(new QUdpSocket(this)), m_send(std::move(send)), m_read(std::move(read)),
      m_plan(plan)
{
    m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    m_socket->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(plan.multicastTtl));
    const QNetworkInterface interface = interfaceOf(request.localAddress);
    if (interface.isValid())
        m_socket->setMulticastInterface(interface);
    connect(m_socket, &QUdpSocket::readyRead, this, &DatagramRun::readAll);

    m_resend.setSingleShot(true);
    connect(&m_resend, &QTimer::timeout, this, [this] {
        if (m_socket)
            m_send(*m_socket);
    });
    m_window.setSingleShot(true);
    connect(&m_window, &QTimer::timeout, this, &DatagramRun::end);
    m_window.start(request.window);
    // The resend is armed only when it falls inside the window; a 300 ms resend within a 2000 ms
    // window fires once.
    if (plan.resendAfter < request.window)
        m_resend.start(plan.resendAfter);
    // From the event loop, once the source holds the run.
    QTimer::singleShot(0, this, [this] {
        if (m_socket)
            m_send(*m_socket);
    });
}

void DatagramRun::stop()
{
    m_resend.stop();
    m_window.stop();
    if (m_socket) {
        // Signals are cut before the socket is deleted later, because stop can run from inside its
        // own readyRead handler.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void DatagramRun::end()
{
    // Only the first end while the socket is open emits finished; after stop or an earlier end it
    // does nothing.
    if (!m_socket)
        return;
    stop();
    emit finished();
}

void DatagramRun::readAll()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(m_plan.maxDatagramSize);
        // Every received datagram counts, valid or not; with maxDatagrams at 512, the 513th ends
        // the run and is not passed on.
        if (++m_readCount > m_plan.maxDatagrams) {
            end(); // a flood: what came so far stands, the rest is not read
            return;
        }
        if (datagram.isValid())
            m_read(datagram);
    }
}

QNetworkInterface DatagramRun::interfaceOf(const QHostAddress &address)
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip() == address)
                return interface;
        }
    }
    return {};
}
