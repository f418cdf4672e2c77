#pragma once

#include "core/identity/name_source.h"
#include "core/identity/netbios_reader.h"

#include <QHash>
#include <QPointer>

class DatagramRun;
class QNetworkDatagram;
class QUdpSocket;

// NetBIOS node status: one request to UDP port 137 of every device (Windows PCs and file servers
// answer with their names), again to those still silent, until all have answered or the window ends.
class NetbiosSource : public NameSource
{
    Q_OBJECT

public:
    using NameSource::NameSource;
    ~NetbiosSource() override;

    void start(const LookupRequest &request) override;
    void stop() override;

    static DeviceFacts factsOf(const NetbiosReader::NodeStatus &status);

private:
    void send(QUdpSocket &socket);
    void read(const QNetworkDatagram &datagram);

    QPointer<DatagramRun> m_run;
    QHash<quint32, quint16> m_waiting; // address -> the transaction id it was asked with
};
