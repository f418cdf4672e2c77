#include "core/identity/netbios_reader.h"

#include "core/identity/name_text.h"

namespace {

constexpr quint16 typeNodeStatus = 0x0021;
constexpr int encodedNameLength = 32;
constexpr int nameEntrySize = 18; // 15 name bytes, the suffix, two flag bytes

quint16 u16At(QByteArrayView bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
}

// Skips the question or answer name: a 32-byte first-level encoded name with its length byte and
// terminator, or a compression pointer.
qsizetype skipName(QByteArrayView bytes, qsizetype at)
{
    if (at >= bytes.size())
        return -1;
    const auto length = quint8(bytes[at]);
    if ((length & 0xC0) == 0xC0)
        return at + 2 <= bytes.size() ? at + 2 : -1;
    if (length != encodedNameLength || at + 1 + length + 1 > bytes.size() || bytes[at + 1 + length] != '\0')
        return -1;
    return at + 1 + length + 1;
}

} // namespace

namespace NetbiosReader {

QString NodeStatus::machineName() const
{
    for (quint8 suffix : {quint8(0x00), quint8(0x20)}) {
        for (const Name &entry : names) {
            if (!entry.group && entry.suffix == suffix && !entry.name.isEmpty())
                return entry.name;
        }
    }
    return {};
}

QString NodeStatus::workgroup() const
{
    for (const Name &entry : names) {
        if (entry.group && entry.suffix == 0x00 && !entry.name.isEmpty())
            return entry.name;
    }
    return {};
}

bool NodeStatus::isFileServer() const
{
    for (const Name &entry : names) {
        if (!entry.group && entry.suffix == 0x20)
            return true;
    }
    return false;
}

QByteArray nodeStatusQuery(quint16 transactionId)
{
    QByteArray out;
    out.append(char(transactionId >> 8)).append(char(transactionId & 0xFF));
    out.append(QByteArrayView("\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10)); // flags, one question
    // "*" padded with NUL bytes to 16, each half-byte as a letter from 'A'.
    out.append(char(encodedNameLength));
    QByteArray name(16, '\0');
    name[0] = '*';
    for (char byte : name) {
        out.append(char('A' + (quint8(byte) >> 4)));
        out.append(char('A' + (quint8(byte) & 0x0F)));
    }
    out.append('\0');
    out.append(QByteArrayView("\x00\x21\x00\x01", 4)); // NBSTAT, IN
    return out;
}

std::optional<NodeStatus> read(QByteArrayView bytes)
{
    // Header: id, flags, then the counts of questions, answers, authority and additional records.
    if (bytes.size() < 12 || bytes.size() > 1500)
        return std::nullopt;
    NodeStatus status;
    status.transactionId = u16At(bytes, 0);
    const quint16 flags = u16At(bytes, 2);
    const bool response = flags & 0x8000;
    const int opcode = flags >> 11 & 0x0F;
    const int rcode = flags & 0x0F;
    if (!response || opcode != 0 || rcode != 0 || u16At(bytes, 6) < 1)
        return std::nullopt;
    qsizetype at = 12;
    for (int i = 0; i < u16At(bytes, 4); ++i) { // questions, if the responder echoes them
        at = skipName(bytes, at);
        if (at < 0 || at + 4 > bytes.size())
            return std::nullopt;
        at += 4;
    }
    at = skipName(bytes, at);
    if (at < 0 || at + 10 > bytes.size())
        return std::nullopt;
    const quint16 type = u16At(bytes, at);
    const quint16 dataLength = u16At(bytes, at + 8);
    at += 10;
    if (type != typeNodeStatus || at + dataLength > bytes.size() || dataLength < 1)
        return std::nullopt;
    const int count = quint8(bytes[at]);
    ++at;
    if (1 + count * nameEntrySize > dataLength)
        return std::nullopt;
    for (int i = 0; i < count; ++i, at += nameEntrySize) {
        Name entry;
        // NetBIOS names are in the PC's OEM code page; what is not ASCII is kept as Latin-1.
        entry.name = NameText::clean(QString::fromLatin1(bytes.sliced(at, 15)), 15);
        entry.suffix = quint8(bytes[at + 15]);
        entry.group = quint8(bytes[at + 16]) & 0x80;
        status.names.append(entry);
    }
    return status;
}

} // namespace NetbiosReader
