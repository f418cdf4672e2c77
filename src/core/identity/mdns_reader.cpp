/*
 * Parses multicast DNS responses into host names, service types and service instances, and builds
 * the queries that ask for them. read() keeps only class 1 records: PTR records under in-addr.arpa
 * give reverse names, the service enumeration gives types, and other "_type._proto.local" pointers
 * give instances; A records give forward names. TXT records are held until the whole message is
 * read and then matched to instances by owner name. Every list drops duplicates, and every text
 * passes through NameText.
 */
#include "core/identity/mdns_reader.h"

#include "core/identity/dns_message.h"
#include "core/identity/name_text.h"

namespace {

// Responders answer an ephemeral port's query within 512 bytes, echoing the questions first: few
// questions per query leave room for the answers (avahi drops what does not fit).
constexpr int addressesPerQuery = 6;

const Dns::Name &local()
{
    static const Dns::Name name = Dns::Name::fromDotted("local");
    return name;
}

const Dns::Name &reverseZone()
{
    static const Dns::Name name = Dns::Name::fromDotted("in-addr.arpa");
    return name;
}

const Dns::Name &serviceEnumeration()
{
    static const Dns::Name name = Dns::Name::fromDotted("_services._dns-sd._udp.local");
    return name;
}

// "20.0.18.198.in-addr.arpa" gives 198.18.0.20.
std::optional<quint32> addressOfReverseName(const Dns::Name &name)
{
    if (name.labels.size() != 6 || !name.endsWith(reverseZone()))
        return std::nullopt;
    quint32 address = 0;
    for (int i = 3; i >= 0; --i) {
        bool ok = false;
        const QByteArray &label = name.labels[i];
        const uint octet = label.toUInt(&ok);
        // The size and '+' checks reject labels that toUInt parses but that are not plain octet
        // digits, such as "0001".
        if (!ok || octet > 255 || label.size() > 3 || label.startsWith('+'))
            return std::nullopt;
        address = address << 8 | octet;
    }
    return address;
}

// "host.local" gives "host"; names outside .local are not multicast DNS host names.
QString hostLabel(const Dns::Name &name)
{
    // Exactly two labels, so "a.b.local" is rejected as well as names outside .local.
    if (name.labels.size() != 2 || !name.endsWith(local()))
        return {};
    return NameText::cleanUtf8(name.labels.first());
}

// "_ipp._tcp.local" gives "_ipp._tcp".
QString serviceType(const Dns::Name &name)
{
    // Three labels ending in "local", the first starting with an underscore and the second _tcp or
    // _udp in any case; the result is lower-cased so it compares equal to the lower-case types
    // elsewhere.
    if (name.labels.size() != 3 || !name.endsWith(local()) || !name.labels[0].startsWith('_') ||
        (name.labels[1].toLower() != "_tcp" && name.labels[1].toLower() != "_udp"))
        return {};
    return NameText::cleanUtf8(name.labels[0] + '.' + name.labels[1]).toLower();
}

// "Office printer._ipp._tcp.local" gives the type and the instance's name.
bool splitInstance(const Dns::Name &name, QString &type, QString &instance)
{
    if (name.labels.size() != 4)
        return false;
    Dns::Name rest;
    // Dropping the instance label leaves three labels to check as a service type; the instance is
    // a single label even when it holds spaces or dots.
    rest.labels = name.labels.mid(1);
    type = serviceType(rest);
    instance = NameText::cleanUtf8(name.labels.first());
    return !type.isEmpty() && !instance.isEmpty();
}

void readTexts(const QList<QByteArray> &texts, MdnsReader::Service &service)
{
    for (const QByteArray &text : texts) {
        const qsizetype equals = text.indexOf('=');
        // equals <= 0 skips strings without '=' and those with an empty key, so boolean attributes
        // are ignored.
        if (equals <= 0)
            continue;
        const QByteArray key = text.left(equals).toLower();
        const QString value = NameText::cleanUtf8(text.mid(equals + 1));
        if (value.isEmpty())
            continue;
        // A later "fn" replaces an earlier one, but the first model key wins: "ty=X" then "md=Y"
        // gives model "X".
        if (key == "fn")
            service.friendlyName = value;
        else if (service.model.isEmpty() &&
                 (key == "ty" || key == "md" || key == "model" || key == "usb_mdl"))
            service.model = value;
    }
}

} // namespace

namespace MdnsReader {

std::optional<Answer> read(QByteArrayView bytes)
{
    const std::optional<Dns::Message> message = Dns::read(bytes);
    if (!message || !message->isResponse())
        return std::nullopt;
    Answer answer;
    QList<std::pair<Dns::Name, QList<QByteArray>>> texts;
    for (const Dns::Record &record : message->records) {
        // Records of any class other than 1 (IN) are ignored.
        if (record.klass != 1)
            continue;
        if (record.type == Dns::PTR) {
            if (const std::optional<quint32> address = addressOfReverseName(record.name)) {
                const QString name = hostLabel(record.target);
                if (!name.isEmpty() && !answer.reverseNames.contains(HostName{*address, name}))
                    answer.reverseNames.append({*address, name});
            } else if (record.name.equals(serviceEnumeration())) {
                const QString type = serviceType(record.target);
                if (!type.isEmpty() && !answer.serviceTypes.contains(type))
                    answer.serviceTypes.append(type);
            } else if (const QString type = serviceType(record.name); !type.isEmpty()) {
                Service service;
                QString targetType;
                // The pointer's target must be an instance of the type it is listed under; a
                // pointer from "_ipp._tcp.local" to "X._http._tcp.local" is dropped.
                if (splitInstance(record.target, targetType, service.instance) && targetType == type) {
                    service.type = type;
                    if (!answer.services.contains(service))
                        answer.services.append(service);
                }
            }
        } else if (record.type == Dns::A) {
            const QString name = hostLabel(record.name);
            if (!name.isEmpty() && !answer.addresses.contains(HostName{record.ipv4, name}))
                answer.addresses.append({record.ipv4, name});
        } else if (record.type == Dns::TXT) {
            // A TXT record may come before the PTR that names its instance, so it is only read
            // once the loop is over.
            texts.append({record.name, record.texts});
        }
    }
    // TXT records belong to the instances named above; they may come before or after them.
    for (Service &service : answer.services) {
        // Every TXT record whose owner splits into this instance's type and name is read, in
        // message order, so later ones can override "fn".
        for (const auto &[name, strings] : texts) {
            QString type, instance;
            if (splitInstance(name, type, instance) && type == service.type && instance == service.instance)
                readTexts(strings, service);
        }
    }
    return answer;
}

const QStringList &askedServiceTypes()
{
    static const QStringList types = {
        QStringLiteral("_ipp._tcp"),         QStringLiteral("_ipps._tcp"),
        QStringLiteral("_printer._tcp"),     QStringLiteral("_pdl-datastream._tcp"),
        QStringLiteral("_googlecast._tcp"),  QStringLiteral("_airplay._tcp"),
        QStringLiteral("_raop._tcp"),        QStringLiteral("_smb._tcp"),
        QStringLiteral("_device-info._tcp"), QStringLiteral("_companion-link._tcp"),
        QStringLiteral("_workstation._tcp"),
    };
    return types;
}

QByteArray reverseName(quint32 ipv4)
{
    return QByteArray::number(ipv4 & 0xFF) + '.' + QByteArray::number(ipv4 >> 8 & 0xFF) + '.' +
           QByteArray::number(ipv4 >> 16 & 0xFF) + '.' + QByteArray::number(ipv4 >> 24) + ".in-addr.arpa";
}

QList<QByteArray> queries(const QList<quint32> &addresses)
{
    // One service question per query: a host's answer to it, with its service's records, fills most
    // of the 512 bytes.
    QList<QByteArray> packets;
    // The service enumeration question and then each asked type get a packet of their own, all
    // with ID 0: twelve packets before any reverse look-up.
    packets.append(Dns::query(0, {{serviceEnumeration(), Dns::PTR, 1}}));
    for (const QString &type : askedServiceTypes())
        packets.append(Dns::query(0, {{Dns::Name::fromDotted(type.toLatin1() + ".local"), Dns::PTR, 1}}));
    QList<Dns::Question> reverse;
    for (quint32 address : addresses) {
        reverse.append({Dns::Name::fromDotted(reverseName(address)), Dns::PTR, 1});
        // Reverse questions are batched addressesPerQuery at a time; 14 addresses give packets of
        // 6, 6 and 2.
        if (reverse.size() == addressesPerQuery) {
            packets.append(Dns::query(0, reverse));
            reverse.clear();
        }
    }
    // The last partial batch; a count that is a multiple of six, or an empty list, leaves none.
    if (!reverse.isEmpty())
        packets.append(Dns::query(0, reverse));
    return packets;
}

} // namespace MdnsReader
