#pragma once

#include "core/identity/mdns_reader.h"
#include "core/identity/name_source.h"

#include <QPointer>

class DatagramRun;
class QNetworkDatagram;

// Multicast DNS: one query to 224.0.0.251:5353 from an ephemeral port (so responders answer this
// socket directly) asking for the host name of every device's address and for the services that
// tell what a device is; sent twice in case the network lost it.
class MdnsSource : public NameSource
{
    Q_OBJECT

public:
    using NameSource::NameSource;
    ~MdnsSource() override;

    void start(const LookupRequest &request) override;
    void stop() override;

    // What an answer from `sender` says about each target it concerns: the host names of their
    // addresses (any responder may give those), and the services, which describe the sender itself.
    static QList<std::pair<QHostAddress, DeviceFacts>>
    factsOf(const MdnsReader::Answer &answer, const QHostAddress &sender, const LookupRequest &request);

private:
    void read(const QNetworkDatagram &datagram);

    LookupRequest m_request;
    QPointer<DatagramRun> m_run;
};
