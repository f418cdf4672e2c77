#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Multicast DNS (RFC 6762, 6763) answers: what a responder says about the host it runs on. A pure
// function over bytes: every text it yields is cleaned (NameText).
namespace MdnsReader {

// An announced service instance, e.g. "Office printer" of type "_ipp._tcp".
struct Service
{
    QString type;         // "_ipp._tcp", lower case
    QString instance;     // the instance's own name
    QString friendlyName; // "fn" of its TXT record (cast devices), if any
    QString model;        // "ty", "md", "model" or "usb_MDL" of its TXT record, if any

    bool operator==(const Service &other) const = default;
};

struct HostName
{
    quint32 ipv4 = 0;
    QString name; // without ".local"

    bool operator==(const HostName &other) const = default;
};

struct Answer
{
    QList<HostName> reverseNames; // from "d.c.b.a.in-addr.arpa" PTR records
    QList<HostName> addresses;    // from "name.local" A records
    QStringList serviceTypes;     // from "_services._dns-sd._udp.local" PTR records, lower case
    QList<Service> services;      // from "_type._proto.local" PTR records, with their TXT records
};

// The answer in a multicast DNS response, or nothing for bytes that are not a well-formed response.
std::optional<Answer> read(QByteArrayView bytes);

// The service types whose instances the queries ask for: those that tell what a device is.
const QStringList &askedServiceTypes();
// Queries for the host names of these IPv4 addresses (reverse look-ups) and for the service types
// above, each with so few questions that the answers fit the 512 bytes responders allow an
// ephemeral port's query.
QList<QByteArray> queries(const QList<quint32> &addresses);

// "d.c.b.a.in-addr.arpa" for a.b.c.d.
QByteArray reverseName(quint32 ipv4);

} // namespace MdnsReader
