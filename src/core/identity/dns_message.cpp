/*
 * Reads DNS messages from raw bytes and writes queries. A bounds-checked Cursor reads big-endian
 * integers, byte runs and compressed names, and it fails rather than read past the end. read()
 * takes the header, the questions and then every record through readRecord, and it drops the whole
 * message at the first failure. query() does the reverse: it writes a header with only the
 * question count set, then each question's labels without compression.
 */
#include "core/identity/dns_message.h"

namespace {

constexpr int maxNameBytes = 255;
constexpr int maxLabelBytes = 63;

class Cursor
{
public:
    explicit Cursor(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype position() const { return m_position; }
    // Subtracting the position from the size, instead of adding the count to the position, keeps
    // the check from overflowing; a negative count always fails.
    bool has(qsizetype count) const { return count >= 0 && m_bytes.size() - m_position >= count; }

    bool u8(quint8 &out)
    {
        if (!has(1))
            return false;
        out = static_cast<quint8>(m_bytes[m_position++]);
        return true;
    }
    bool u16(quint16 &out)
    {
        if (!has(2))
            return false;
        // Network byte order puts the first byte high, so the bytes 0x01 0xBB read as 443.
        out = static_cast<quint16>(static_cast<quint8>(m_bytes[m_position]) << 8 |
                                   static_cast<quint8>(m_bytes[m_position + 1]));
        m_position += 2;
        return true;
    }
    bool u32(quint32 &out)
    {
        quint16 high = 0, low = 0;
        if (!u16(high) || !u16(low))
            return false;
        out = quint32(high) << 16 | low;
        return true;
    }
    bool bytes(qsizetype count, QByteArray &out)
    {
        if (!has(count))
            return false;
        out = m_bytes.sliced(m_position, count).toByteArray();
        m_position += count;
        return true;
    }
    bool skip(qsizetype count)
    {
        if (!has(count))
            return false;
        m_position += count;
        return true;
    }

    // A name at the current position, following compression pointers; the cursor ends after the
    // name's bytes in place (after the first pointer, if any).
    bool name(Dns::Name &out)
    {
        out.labels.clear();
        qsizetype at = m_position;
        qsizetype resumeAt = -1;
        qsizetype lowestStart = m_position; // pointers must lead strictly backwards from here
        int total = 0;
        for (;;) {
            if (at >= m_bytes.size())
                return false;
            const auto length = static_cast<quint8>(m_bytes[at]);
            // A length byte with both top bits set starts a two-byte pointer whose low 14 bits are
            // an offset into the message; C0 0C points to offset 12, just after the header.
            if ((length & 0xC0) == 0xC0) {
                if (at + 1 >= m_bytes.size())
                    return false;
                const qsizetype target = (length & 0x3F) << 8 | static_cast<quint8>(m_bytes[at + 1]);
                // Each jump must land strictly before the last place jumped from (at first, the
                // name's own start), so the offsets keep falling and a loop of pointers cannot run
                // forever.
                if (target >= lowestStart)
                    return false;
                // Only the first pointer sets where the cursor resumes, two bytes after it; the
                // labels reached through later pointers lie elsewhere in the message.
                if (resumeAt < 0)
                    resumeAt = at + 2;
                lowestStart = target;
                at = target;
                continue;
            }
            if (length & 0xC0)
                return false; // the reserved label types
            if (length == 0) {
                m_position = resumeAt >= 0 ? resumeAt : at + 1;
                return true;
            }
            if (length > maxLabelBytes)
                return false;
            // Each label counts its bytes plus its length byte, so "printer" adds 8; the
            // terminating zero is not counted.
            total += length + 1;
            if (total > maxNameBytes || at + 1 + length > m_bytes.size())
                return false;
            out.labels.append(m_bytes.sliced(at + 1, length).toByteArray());
            at += 1 + length;
        }
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

bool readRecord(Cursor &cursor, Dns::Record &record)
{
    quint16 klass = 0, length = 0;
    if (!cursor.name(record.name) || !cursor.u16(record.type) || !cursor.u16(klass) ||
        !cursor.u32(record.ttl) || !cursor.u16(length) || !cursor.has(length))
        return false;
    // The class's top bit is the multicast DNS cache-flush flag; masking it makes 0x8001 read as
    // class 1 (IN).
    record.klass = klass & 0x7FFF;
    // The data ends here whatever its type reads; anything left over, such as all of an AAAA
    // record's data, is skipped at the end.
    const qsizetype end = cursor.position() + length;
    switch (record.type) {
    case Dns::A:
        if (length != 4 || !cursor.u32(record.ipv4))
            return false;
        break;
    case Dns::PTR:
        if (!cursor.name(record.target))
            return false;
        break;
    case Dns::SRV: {
        // Priority and weight are read only to move past them.
        quint16 priority = 0, weight = 0;
        if (!cursor.u16(priority) || !cursor.u16(weight) || !cursor.u16(record.port) ||
            !cursor.name(record.target))
            return false;
        break;
    }
    case Dns::TXT:
        while (cursor.position() < end) {
            quint8 size = 0;
            QByteArray text;
            // TXT data is a run of strings, each preceded by its length byte; a length that
            // reaches past the data's end fails the record.
            if (!cursor.u8(size) || cursor.position() + size > end || !cursor.bytes(size, text))
                return false;
            record.texts.append(text);
        }
        break;
    default:
        break;
    }
    // A name's bytes in place can cross the data length even when its later labels come through a
    // pointer.
    if (cursor.position() > end)
        return false; // a name inside the data ran past its end
    return cursor.skip(end - cursor.position());
}

} // namespace

namespace Dns {

bool Name::equals(const Name &other) const
{
    if (labels.size() != other.labels.size())
        return false;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (labels[i].compare(other.labels[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool Name::endsWith(const Name &suffix) const
{
    if (suffix.labels.size() > labels.size())
        return false;
    const qsizetype offset = labels.size() - suffix.labels.size();
    for (qsizetype i = 0; i < suffix.labels.size(); ++i) {
        if (labels[offset + i].compare(suffix.labels[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QByteArray Name::toDotted() const
{
    return labels.join('.');
}

Name Name::fromDotted(QByteArrayView dotted)
{
    Name name;
    for (const QByteArray &label : dotted.toByteArray().split('.')) {
        if (!label.isEmpty())
            name.labels.append(label);
    }
    return name;
}

std::optional<Message> read(QByteArrayView bytes)
{
    if (bytes.size() > maxMessageSize)
        return std::nullopt;
    Cursor cursor(bytes);
    Message message;
    quint16 counts[4] = {};
    if (!cursor.u16(message.id) || !cursor.u16(message.flags))
        return std::nullopt;
    for (quint16 &count : counts) {
        if (!cursor.u16(count))
            return std::nullopt;
    }
    // The counts are summed as int so that four values near 65535 cannot wrap; the limit is
    // checked before anything is read into lists.
    if (int(counts[0]) + counts[1] + counts[2] + counts[3] > maxEntries)
        return std::nullopt;
    for (int i = 0; i < counts[0]; ++i) {
        Question question;
        if (!cursor.name(question.name) || !cursor.u16(question.type) || !cursor.u16(question.klass))
            return std::nullopt;
        question.klass &= 0x7FFF;
        message.questions.append(question);
    }
    // Sections 1 to 3 are answers, authority and additional records, all appended to the one list
    // in that order.
    for (int section = 1; section < 4; ++section) {
        for (int i = 0; i < counts[section]; ++i) {
            Record record;
            if (!readRecord(cursor, record))
                return std::nullopt;
            message.records.append(record);
        }
    }
    return message;
}

QByteArray query(quint16 id, const QList<Question> &questions)
{
    QByteArray out;
    auto put16 = [&out](quint16 value) {
        out.append(char(value >> 8));
        out.append(char(value & 0xFF));
    };
    put16(id);
    // Zero flags: a query (response bit clear), standard opcode, no recursion asked.
    put16(0); // a standard query
    put16(quint16(questions.size()));
    put16(0);
    put16(0);
    put16(0);
    for (const Question &question : questions) {
        for (const QByteArray &label : question.name.labels) {
            // A label longer than 63 bytes is cut, so its length byte never sets the two top bits
            // that mark a pointer.
            const QByteArray cut = label.left(maxLabelBytes);
            out.append(char(cut.size()));
            out.append(cut);
        }
        // A zero-length label ends the name.
        out.append('\0');
        put16(question.type);
        put16(question.klass);
    }
    return out;
}

} // namespace Dns
