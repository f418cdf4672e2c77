// The lines the ARP helper prints and the library reads: every form the library accepts, what it
// must refuse, and that what the helper writes reads back the same.
#include "arp_helper_protocol.h"

#include <QtTest>

#include <arpa/inet.h>

namespace helper = netprobe::arp_helper;

// Needed so that LineKind can be a QTest data column.
Q_DECLARE_METATYPE(helper::LineKind)

namespace {

netprobe::platform::Ipv4 ipv4(const char *dotted)
{
    // inet_addr yields the address in network byte order; parsed addresses are compared against
    // it, so they are expected in that same order.
    return ::inet_addr(dotted);
}

} // namespace

// Checks parseLine on accepted and refused lines, and checks that lines written by formatLine
// parse back to the query they came from.
class TstArpHelperProtocol : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<helper::LineKind>("kind");
        QTest::addColumn<QByteArray>("address");  // dotted, for Answer and Silent
        QTest::addColumn<QByteArray>("hardware"); // the bytes, for Answer
        using K = helper::LineKind;
        // Hex digits may be upper or lower case, so the mixed "Bc" is accepted.
        QTest::newRow("answer") << QByteArray("answer 192.168.1.20 02:18:00:0a:Bc:ff") << K::Answer
                                << QByteArray("192.168.1.20") << QByteArray::fromHex("0218000abcff");
        QTest::newRow("answer, one byte") << QByteArray("answer 10.0.0.1 7f") << K::Answer
                                          << QByteArray("10.0.0.1") << QByteArray::fromHex("7f");
        // Eight bytes is the most accepted; the nine-byte row among the malformed ones is refused.
        QTest::newRow("answer, eight bytes")
            << QByteArray("answer 0.0.0.0 01:02:03:04:05:06:07:08") << K::Answer << QByteArray("0.0.0.0")
            << QByteArray::fromHex("0102030405060708");
        // "-" stands for an answer with no hardware address and reads back with length 0.
        QTest::newRow("answer without hardware address")
            << QByteArray("answer 255.255.255.255 -") << K::Answer << QByteArray("255.255.255.255")
            << QByteArray();
        QTest::newRow("silent") << QByteArray("silent 192.168.1.21") << K::Silent
                                << QByteArray("192.168.1.21") << QByteArray();
        QTest::newRow("done") << QByteArray("done") << K::Done << QByteArray() << QByteArray();

        // Refused forms include exact spelling and case, single spaces, no trailing space or CR,
        // decimal octets of at most 255 with no leading zeros, hardware bytes of exactly two hex
        // digits joined by colons, an embedded NUL, and an overlong line.
        const QList<QByteArray> malformed{
            "",
            "done ",
            "Done",
            "done\r",
            " silent 1.2.3.4",
            "silent 1.2.3",
            "silent 1.2.3.4.5",
            "silent 1.2.3.256",
            "silent 1.2.3.04",
            "silent 1.2.3.1234",
            "silent 1.2.3.-1",
            "silent 1.2.3.4 ",
            "silent  1.2.3.4",
            "silent 0x1.2.3.4",
            "answer 1.2.3.4",
            "answer 1.2.3.4 ",
            "answer 1.2.3.4 0",
            "answer 1.2.3.4 000",
            "answer 1.2.3.4 00:",
            "answer 1.2.3.4 :00",
            "answer 1.2.3.4 00::00",
            "answer 1.2.3.4 0g",
            "answer 1.2.3.4 00-11",
            "answer 1.2.3.4 01:02:03:04:05:06:07:08:09",
            "answer 1.2.3.4 --",
            "answer 1.2.3.4 - ",
            "answer 1.2.3.4 00 11",
            QByteArray("silent 1.2.3.4\0", 15),
            "answer 1.2.3.4 " + QByteArray(48, '0'),
        };
        // The line's own text names each row, so a failure shows which form was let through.
        for (const QByteArray &line : malformed)
            QTest::newRow(("malformed: \"" + line + '"').constData())
                << line << K::Malformed << QByteArray() << QByteArray();
    }
    void parseLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(helper::LineKind, kind);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, hardware);
        // A copy of exactly the line's length: the parser must not read past it.
        const std::unique_ptr<char[]> exact(new char[static_cast<std::size_t>(line.size()) + 1]);
        std::memcpy(exact.get(), line.constData(), static_cast<std::size_t>(line.size()));
        const helper::Line parsed = helper::parseLine(exact.get(), static_cast<std::size_t>(line.size()));
        QCOMPARE(parsed.kind, kind);
        // The address is checked only where the line carries one. Hardware is checked on every
        // row, so Silent, Done and Malformed must all report length 0.
        if (kind == helper::LineKind::Answer || kind == helper::LineKind::Silent)
            QCOMPARE(parsed.address, ipv4(address.constData()));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(parsed.hardware), static_cast<int>(parsed.length)),
                 hardware);
    }

    void formattedLinesReadBack_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("hardware");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("ethernet") << true << QByteArray::fromHex("0218000000ff")
                                  << QByteArray("answer 198.18.0.254 02:18:00:00:00:ff\n");
        QTest::newRow("no hardware address") << true << QByteArray() << QByteArray("answer 198.18.0.254 -\n");
        QTest::newRow("eight bytes") << true << QByteArray::fromHex("ffffffffffffffff")
                                     << QByteArray("answer 198.18.0.254 ff:ff:ff:ff:ff:ff:ff:ff\n");
        QTest::newRow("silent") << false << QByteArray() << QByteArray("silent 198.18.0.254\n");
    }
    void formattedLinesReadBack()
    {
        QFETCH(bool, answered);
        QFETCH(QByteArray, hardware);
        QFETCH(QByteArray, text);
        netprobe::platform::ArpQuery query;
        query.address = ipv4("198.18.0.254");
        // settled marks a finished query; answered picks between an answer line and a silent line.
        query.settled = true;
        query.answered = answered;
        query.length = static_cast<unsigned long>(hardware.size());
        std::memcpy(query.hardware, hardware.constData(), static_cast<std::size_t>(hardware.size()));
        // kMaxLine must hold the longest line, an eight-byte answer with its newline.
        char out[helper::kMaxLine];
        const std::size_t length = helper::formatLine(query, out);
        QCOMPARE(QByteArray(out, static_cast<int>(length)), text);
        // formatLine's output ends in a newline, which is dropped here because parseLine takes a
        // line without its end.
        const helper::Line line = helper::parseLine(out, length - 1);
        QCOMPARE(line.kind, answered ? helper::LineKind::Answer : helper::LineKind::Silent);
        QCOMPARE(line.address, query.address);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(line.hardware), static_cast<int>(line.length)),
                 answered ? hardware : QByteArray());
    }
};

QTEST_GUILESS_MAIN(TstArpHelperProtocol)
#include "tst_arp_helper_protocol.moc"
