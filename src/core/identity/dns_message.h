#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <optional>

// The DNS wire format (RFC 1035) as multicast DNS uses it: a reader that takes any bytes and either
// yields the whole message or nothing, and a writer of queries. No sockets, no state.
namespace Dns {

enum Type : quint16 { A = 1, PTR = 12, TXT = 16, AAAA = 28, SRV = 33, ANY = 255 };

// A domain name as its labels; labels are raw bytes (multicast DNS uses UTF-8 and allows dots in them).
struct Name
{
    QList<QByteArray> labels;

    // Compares labels without regard to ASCII case.
    bool equals(const Name &other) const;
    // Its last labels equal `suffix`, as in "_ipp._tcp.local" ends with "local".
    bool endsWith(const Name &suffix) const;
    // Labels joined by dots; for logs and tests.
    QByteArray toDotted() const;
    static Name fromDotted(QByteArrayView dotted);
};

struct Question
{
    Name name;
    quint16 type = PTR;
    quint16 klass = 1; // IN
};

struct Record
{
    Name name;
    quint16 type = 0;
    quint16 klass = 0; // without the multicast DNS cache-flush bit
    quint32 ttl = 0;
    // What the data says, for the types read here.
    Name target;             // PTR, SRV
    quint32 ipv4 = 0;        // A
    quint16 port = 0;        // SRV
    QList<QByteArray> texts; // TXT
};

struct Message
{
    quint16 id = 0;
    quint16 flags = 0;
    QList<Question> questions;
    QList<Record> records; // answers, authority and additional records, in that order

    bool isResponse() const { return flags & 0x8000; }
};

// Limits that keep a hostile message cheap to read.
constexpr qsizetype maxMessageSize = 9000; // the largest multicast DNS message
constexpr int maxEntries = 256;            // questions plus records

// The whole message, or nothing when any part of it is malformed: a truncated header or record, a
// name longer than 255 bytes, a label longer than 63, a compression pointer that does not point
// back before the name it is part of, data that overruns its record, too many entries.
std::optional<Message> read(QByteArrayView bytes);

// A query with these questions (no compression).
QByteArray query(quint16 id, const QList<Question> &questions);

} // namespace Dns
