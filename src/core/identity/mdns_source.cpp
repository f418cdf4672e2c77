#include "core/identity/mdns_source.h"

#include "core/identity/datagram_run.h"

#include <QNetworkDatagram>

namespace {

const QHostAddress group(QStringLiteral("224.0.0.251"));
constexpr quint16 port = 5353;

bool isPrinterService(const QString &type)
{
    return type == QLatin1String("_ipp._tcp") || type == QLatin1String("_ipps._tcp") ||
           type == QLatin1String("_printer._tcp") || type == QLatin1String("_pdl-datastream._tcp");
}

// The name a printer or a media device gives itself: the printer's instance, the cast device's
// friendly name, the AirPlay receiver's instance (RAOP instances read "MAC@Name").
QString serviceNameOf(const MdnsReader::Service &service)
{
    if (isPrinterService(service.type) || service.type == QLatin1String("_airplay._tcp"))
        return service.instance;
    if (service.type == QLatin1String("_googlecast._tcp"))
        return service.friendlyName;
    if (service.type == QLatin1String("_raop._tcp")) {
        // "001122334455@Living room" gives "Living room"; an instance without '@' gives no name.
        const qsizetype at = service.instance.indexOf(u'@');
        return at >= 0 ? service.instance.mid(at + 1) : QString();
    }
    return {};
}

} // namespace

MdnsSource::~MdnsSource()
{
    stop();
}

void MdnsSource::start(const LookupRequest &request)
{
    // Any earlier run is stopped and released before the new one replaces m_request and m_run.
    stop();
    m_request = request;
    QList<quint32> addresses;
    for (const QHostAddress &target : request.targets)
        addresses.append(target.toIPv4Address());
    const QList<QByteArray> queries = MdnsReader::queries(addresses);
    DatagramRun::Plan plan;
    plan.multicastTtl = 255; // RFC 6762: receivers may drop anything else
    m_run = new DatagramRun(
        request, plan,
        [queries](QUdpSocket &socket) {
            for (const QByteArray &query : queries)
                socket.writeDatagram(query, group, port);
        },
        [this](const QNetworkDatagram &datagram) { read(datagram); }, this);
    // The run's end is reported as this source's own finished().
    connect(m_run, &DatagramRun::finished, this, &NameSource::finished);
}

void MdnsSource::stop()
{
    if (m_run) {
        m_run->stop();
        m_run->deleteLater();
        m_run = nullptr;
    }
}

void MdnsSource::read(const QNetworkDatagram &datagram)
{
    if (!m_request.isTarget(datagram.senderAddress()))
        return; // only devices of the scanned network are heard
    const std::optional<MdnsReader::Answer> answer = MdnsReader::read(datagram.data());
    if (!answer)
        return;
    for (const auto &[address, facts] : factsOf(*answer, datagram.senderAddress(), m_request))
        emit factsFound(address.toString(), facts);
}

QList<std::pair<QHostAddress, DeviceFacts>> MdnsSource::factsOf(const MdnsReader::Answer &answer,
                                                                const QHostAddress &sender,
                                                                const LookupRequest &request)
{
    QList<std::pair<QHostAddress, DeviceFacts>> found;
    for (const MdnsReader::HostName &host : answer.reverseNames) {
        // Reverse names may come from any responder, but only those for addresses in the request
        // are kept.
        const QHostAddress address(host.ipv4);
        if (!request.isTarget(address))
            continue;
        DeviceFacts facts;
        facts.mdnsName = host.name;
        found.append({address, facts});
    }
    const QHostAddress self(sender.toIPv4Address());
    DeviceFacts own;
    for (const MdnsReader::HostName &host : answer.addresses) {
        // Only an A record for the sender's own address names it; A records for other addresses
        // are ignored.
        if (host.ipv4 == self.toIPv4Address())
            own.mdnsName = host.name;
    }
    own.services = answer.serviceTypes;
    for (const MdnsReader::Service &service : answer.services) {
        // Types announced through instances join those from the enumeration without duplicates;
        // the first non-empty service name and model win.
        if (!own.services.contains(service.type))
            own.services.append(service.type);
        const QString name = serviceNameOf(service);
        if (own.serviceName.isEmpty() && !name.isEmpty())
            own.serviceName = name;
        if (own.model.isEmpty() && !service.model.isEmpty())
            own.model = service.model;
    }
    // A sender that said nothing about itself adds no entry; it may already hold a reverse-name
    // entry above, so one address can appear twice in the list.
    if (own != DeviceFacts())
        found.append({self, own});
    return found;
}
