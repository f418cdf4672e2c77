// The readers of what devices answer: multicast DNS (over the DNS wire format), NetBIOS node status,
// SSDP and UPnP descriptions. Answers captured on the test LAN (avahi-daemon, our NetBIOS responder)
// and built by hand, whole, cut short, and hostile.
#include "core/identity/dns_message.h"
#include "core/identity/mdns_reader.h"
#include "core/identity/netbios_reader.h"
#include "core/identity/ssdp_reader.h"
#include "core/identity/upnp_description_reader.h"

#include <QFile>
#include <QTest>

namespace {

// Aborts the whole binary with qFatal when a fixture is missing. It runs during static
// initialisation, so no test starts.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(LANORIX_TEST_FIXTURES "/identity/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

quint32 ipv4(const char *text)
{
    quint32 value = 0;
    for (const QByteArray &part : QByteArray(text).split('.'))
        value = value << 8 | part.toUInt();
    return value;
}

// Big-endian two bytes, as DNS and NetBIOS write them: 0x8400 gives 0x84, 0x00.
QByteArray u16(quint16 value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// Wire-format name with no compression: each label follows its length byte and a zero byte ends
// it. {"x", "local"} gives 9 bytes. Lengths are not checked, so hostile names can be built.
QByteArray name(std::initializer_list<QByteArray> labels)
{
    QByteArray out;
    for (const QByteArray &label : labels)
        out += char(label.size()) + label;
    return out + '\0';
}

// A response carrying the given records (each: owner name, type, data).
QByteArray response(const QList<std::tuple<QByteArray, quint16, QByteArray>> &records, quint16 flags = 0x8400)
{
    // The 12-byte header holds ID 0, the flags, no questions, records.size() answers, and no other
    // sections. The default 0x8400 sets the response bit, which the reader requires, as the "a
    // question, not an answer" case shows.
    QByteArray out = u16(0) + u16(flags) + u16(0) + u16(quint16(records.size())) + u16(0) + u16(0);
    for (const auto &[owner, type, data] : records)
        out += owner + u16(type) + u16(0x8001) + u16(0) + u16(120) + u16(quint16(data.size())) + data;
    return out;
}

const QByteArray avahiPrinter = fixture("mdns-avahi-printer.bin");
const QByteArray netbiosAnswer = fixture("netbios-node-status.bin");

// The nested MediaServer device must not replace the root's fields: only its type is collected.
// The &amp; checks that entities are decoded.
const char *tvDescription =
    "<?xml version=\"1.0\"?>\n"
    "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\n"
    "  <specVersion><major>1</major><minor>0</minor></specVersion>\n"
    "  <device>\n"
    "    <deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>\n"
    "    <friendlyName>TV da sala &amp; cozinha</friendlyName>\n"
    "    <manufacturer>Samsung Electronics</manufacturer>\n"
    "    <modelName>QN55Q60</modelName>\n"
    "    "
    "<serviceList><service><serviceType>urn:x:service:AVTransport:1</serviceType></service></serviceList>\n"
    "    <deviceList><device><deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType>\n"
    "      <friendlyName>not the root</friendlyName></device></deviceList>\n"
    "  </device>\n"
    "</root>\n";

} // namespace

class TestIdentityReaders : public QObject
{
    Q_OBJECT

private slots:
    // avahi-daemon's answer to one legacy unicast query: the host name of its address, the printer it
    // announces with its model, and its list of service types.
    void multicastDnsAnswerOfAvahi()
    {
        // read returns nothing for any answer it refuses, so the value must be present here.
        const std::optional<MdnsReader::Answer> answer = MdnsReader::read(avahiPrinter);
        QVERIFY(answer);
        // One record gives both directions: the reverse name of .20 and the address of
        // impressora-sala.
        QCOMPARE(answer->reverseNames,
                 (QList<MdnsReader::HostName>{{ipv4("198.18.0.20"), QStringLiteral("impressora-sala")}}));
        QCOMPARE(answer->addresses,
                 (QList<MdnsReader::HostName>{{ipv4("198.18.0.20"), QStringLiteral("impressora-sala")}}));
        QCOMPARE(answer->serviceTypes, QStringList{QStringLiteral("_ipp._tcp")});
        QCOMPARE(answer->services.size(), 1);
        QCOMPARE(answer->services[0].type, QStringLiteral("_ipp._tcp"));
        QCOMPARE(answer->services[0].instance, QStringLiteral("Impressora da sala"));
        QCOMPARE(answer->services[0].model, QStringLiteral("Brother HL-L2350DW"));
    }

    // A name that would reorder or hide text around it arrives cleaned.
    void multicastDnsNamesAreCleaned()
    {
        // A reverse name lists the address's parts backwards, so this one is for 198.18.0.80.
        const QByteArray reverse = name({"80", "0", "18", "198", "in-addr", "arpa"});
        // The expected name "evilgnp.exe[2J" shows that the non-printing bytes are dropped and the
        // printable "[2J" after them is kept.
        const QByteArray hostile = name({"evil\xe2\x80\xae"
                                         "gnp.exe\x07\x1b[2J",
                                         "local"});
        const QByteArray cast = name({"Chromecast-3f", "_googlecast", "_tcp", "local"});
        // Three records: a reverse PTR to the hostile name, a service-type PTR to the instance,
        // and the instance's TXT.
        const std::optional<MdnsReader::Answer> answer = MdnsReader::read(response({
            {reverse, Dns::PTR, hostile},
            {name({"_googlecast", "_tcp", "local"}), Dns::PTR, cast},
            {cast, Dns::TXT,
             QByteArray("\x07"
                        "md=Cast"
                        "\x0c"
                        "fn=Sala\xe2\x80\x8fTV")},
        }));
        QVERIFY(answer);
        QCOMPARE(answer->reverseNames.value(0).name, QStringLiteral("evilgnp.exe[2J"));
        QCOMPARE(answer->services.value(0).friendlyName, QStringLiteral("SalaTV"));
        QCOMPARE(answer->services.value(0).model, QStringLiteral("Cast"));
    }

    // Every shortened copy of a good answer is refused whole, and so are answers built to make a
    // reader loop, overrun or grow without end.
    void multicastDnsRefusesMalformedAnswers()
    {
        // Every prefix, from empty up to one byte short, must be refused.
        for (qsizetype size = 0; size < avahiPrinter.size(); ++size)
            QVERIFY2(!MdnsReader::read(avahiPrinter.left(size)), qPrintable(QString::number(size)));

        const QByteArray reverse = name({"70", "0", "18", "198", "in-addr", "arpa"});
        // The header declares exactly one answer. ptrHead gives type PTR, class 1 and TTL 120; the
        // data length follows it.
        const QByteArray header = u16(0) + u16(0x8400) + u16(0) + u16(1) + u16(0) + u16(0);
        const QByteArray ptrHead = u16(Dns::PTR) + u16(1) + u16(0) + u16(120);
        QByteArray tooLong;
        // Five labels of 52 bytes each (a length byte plus 51) and a zero byte make 261 bytes,
        // more than 255.
        for (int i = 0; i < 5; ++i)
            tooLong += char(51) + QByteArray(51, 'n');
        tooLong += '\0';
        const QList<std::pair<const char *, QByteArray>> hostile = {
            {"a name pointing at itself", header + "\xc0\x0c" + ptrHead + u16(2) + "\xc0\x0c"},
            {"a pointer forwards", header + "\xc0\x20" + ptrHead + u16(2) + "\xc0\x0c" + QByteArray(20, 'x')},
            {"two pointers to each other", header +
                                               QByteArray("\x01"
                                                          "a\xc0\x0e",
                                                          4) +
                                               ptrHead + u16(2) + "\xc0\x0c"},
            {"a label of 64 bytes",
             header + reverse + ptrHead + u16(67) + '\x40' + QByteArray(64, 'x') + '\0'},
            {"a reserved label type", header + reverse + ptrHead + u16(2) + "\x80\x01"},
            {"a name of more than 255 bytes", header + tooLong + ptrHead + u16(2) + "\xc0\x0c"},
            {"data running past the record", header + reverse + ptrHead + u16(200) + name({"x", "local"})},
            {"a target running past its data",
             header + reverse + ptrHead + u16(3) + name({"abcdef", "local"})},
            {"an address of 5 bytes", header + name({"h", "local"}) + u16(Dns::A) + u16(1) + u16(0) + u16(1) +
                                          u16(5) + "\x01\x02\x03\x04\x05"},
            {"a question, not an answer", u16(0) + u16(0) + u16(0) + u16(1) + u16(0) + u16(0) + reverse +
                                              ptrHead + u16(15) + name({"spoofed", "local"})},
            {"more entries than allowed",
             u16(0) + u16(0x8400) + u16(0) + u16(300) + u16(0) + u16(0) + QByteArray(300 * 11, '\0')},
            {"more than 9000 bytes", header + reverse + ptrHead + u16(0) + QByteArray(9000, '\0')},
        };
        for (const auto &[what, bytes] : hostile)
            QVERIFY2(!MdnsReader::read(bytes), what);
    }

    // The queries ask for every service type that tells a kind and for each address's name; each is
    // small, so that a responder's answer to it, which repeats the questions, keeps room for the
    // records within its 512 bytes. A reader takes them back as they were written.
    void multicastDnsQueries()
    {
        QList<quint32> addresses;
        for (quint32 host = 1; host <= 254; ++host)
            addresses.append(ipv4("198.18.0.0") + host);
        const QList<QByteArray> queries = MdnsReader::queries(addresses);
        QStringList asked;
        for (const QByteArray &query : queries) {
            // Half of 512 bytes, because an answer repeats its questions before its records.
            QVERIFY2(query.size() <= 512 / 2, qPrintable(QString::number(query.size())));
            const std::optional<Dns::Message> message = Dns::read(query);
            QVERIFY(message && !message->isResponse());
            for (const Dns::Question &question : message->questions) {
                QCOMPARE(question.type, quint16(Dns::PTR));
                asked << QString::fromLatin1(question.name.toDotted());
            }
        }
        // One service-enumeration question, one per asked service type, and one reverse name per
        // address.
        QCOMPARE(asked.size(), 1 + MdnsReader::askedServiceTypes().size() + 254);
        QVERIFY(asked.contains(QStringLiteral("_services._dns-sd._udp.local")));
        QVERIFY(asked.contains(QStringLiteral("_ipp._tcp.local")));
        QVERIFY(asked.contains(QStringLiteral("254.0.18.198.in-addr.arpa")));
    }

    // Our NetBIOS responder's answer (the layout of RFC 1002): the machine, its workgroup, that it
    // shares files; every shortened copy is refused.
    void netbiosNodeStatus()
    {
        // The fixture carries transaction ID 0x1234, which the reader must return.
        const std::optional<NetbiosReader::NodeStatus> status = NetbiosReader::read(netbiosAnswer);
        QVERIFY(status);
        QCOMPARE(status->transactionId, quint16(0x1234));
        QCOMPARE(status->machineName(), QStringLiteral("DESKTOP-7Q2K"));
        QCOMPARE(status->workgroup(), QStringLiteral("WORKGROUP"));
        QVERIFY(status->isFileServer());
        for (qsizetype size = 0; size < netbiosAnswer.size(); ++size)
            QVERIFY2(!NetbiosReader::read(netbiosAnswer.left(size)), qPrintable(QString::number(size)));
    }

    void netbiosRefusesOtherAnswers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Byte 3 holds the result code; setting its low bits marks an error.
        QByteArray error = netbiosAnswer;
        error[3] = char(error[3] | 0x03);
        QTest::newRow("an error answer") << error;
        QByteArray query = netbiosAnswer;
        // Clearing the top bit of byte 2 turns the answer into a request.
        query[2] = char(query[2] & 0x7F);
        QTest::newRow("a request, not an answer") << query;
        // The name begins at 12, after the header, and takes 34 bytes. The next two bytes are the
        // type, and 0x20 replaces its low byte.
        QByteArray otherType = netbiosAnswer;
        otherType[12 + 34 + 1] = 0x20;
        QTest::newRow("a name query answer") << otherType;
        QByteArray tooMany = netbiosAnswer;
        // Ten bytes after the name (type, class, TTL, data length) is the name count; 60 names do
        // not fit in the answer.
        tooMany[12 + 34 + 10] = char(60);
        QTest::newRow("more names than bytes") << tooMany;
        QByteArray badName = netbiosAnswer;
        // The name's length byte becomes 33 instead of 32.
        badName[12] = 0x21;
        QTest::newRow("a name of the wrong length") << badName;
        QTest::newRow("too long") << netbiosAnswer + QByteArray(1500, '\0');
    }
    void netbiosRefusesOtherAnswers()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!NetbiosReader::read(bytes));
    }

    void netbiosQueryAsksForEveryName()
    {
        // 50 bytes: a 12-byte header, a 34-byte name and 4 bytes of type and class. The ID is
        // written big-endian first.
        const QByteArray query = NetbiosReader::nodeStatusQuery(0xBEEF);
        QCOMPARE(query.size(), 50);
        QCOMPARE(query.left(2), QByteArray("\xbe\xef"));
        // 32 encoded letters follow the length byte 0x20, then a zero ends the name. Each byte of
        // the 16-byte name is written as two letters counted from 'A'.
        QCOMPARE(query.mid(12, 34), QByteArray("\x20"
                                               "CK") +
                                        QByteArray(30, 'A') + '\0');
        // Type 0x0021 and class 1, the same type that otherType alters in the answer.
        QCOMPARE(query.right(4), QByteArray("\x00\x21\x00\x01", 4));
    }

    void ssdpAnswers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("target");
        QTest::newRow("a renderer") << QByteArray("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n"
                                                  "location: http://198.18.0.40:49152/description.xml\r\n"
                                                  "SERVER: Linux/6 UPnP/1.1 x/1\r\n"
                                                  "ST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n")
                                    << true << QStringLiteral("http://198.18.0.40:49152/description.xml")
                                    << QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1");
        QTest::newRow("bare line feeds")
            << QByteArray("HTTP/1.1 200 OK\nLOCATION: http://198.18.0.41/d.xml\n"
                          "ST: upnp:rootdevice\n\n")
            << true << QStringLiteral("http://198.18.0.41/d.xml") << QStringLiteral("upnp:rootdevice");
        QTest::newRow("not found") << QByteArray(
                                          "HTTP/1.1 404 Not Found\r\nLOCATION: http://198.18.0.40/\r\n\r\n")
                                   << false << QString() << QString();
        QTest::newRow("a search, not an answer")
            << QByteArray("M-SEARCH * HTTP/1.1\r\nST: ssdp:all\r\n\r\n") << false << QString() << QString();
        // For https, userinfo and file locations the answer is still read, but the location is
        // left empty so nothing is fetched.
        QTest::newRow("https is not fetched")
            << QByteArray("HTTP/1.1 200 OK\r\nLOCATION: https://198.18.0.40/\r\n\r\n") << true << QString()
            << QString();
        QTest::newRow("a user in the address")
            << QByteArray("HTTP/1.1 200 OK\r\nLOCATION: http://me@198.18.0.40/\r\n\r\n") << true << QString()
            << QString();
        QTest::newRow("a file") << QByteArray("HTTP/1.1 200 OK\r\nLOCATION: file:///etc/passwd\r\n\r\n")
                                << true << QString() << QString();
        // 65 extra headers and one 5000-byte header go past the reader's limits; the whole answer
        // is refused.
        QTest::newRow("too many headers")
            << QByteArray("HTTP/1.1 200 OK\r\n") + QByteArray("X: y\r\n").repeated(65) + "\r\n"
            << false << QString() << QString();
        QTest::newRow("too long") << QByteArray("HTTP/1.1 200 OK\r\nX: ") + QByteArray(5000, 'y') + "\r\n\r\n"
                                  << false << QString() << QString();
    }
    void ssdpAnswers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QString, location);
        QFETCH(QString, target);
        const std::optional<SsdpReader::Answer> answer = SsdpReader::read(bytes);
        QCOMPARE(answer.has_value(), read);
        if (answer) {
            QCOMPARE(answer->location.toString(), location);
            QCOMPARE(answer->searchTarget, target);
        }
    }

    void ssdpSearchRequest()
    {
        // The argument appears as the MX value.
        const QByteArray request = SsdpReader::searchRequest(1);
        QVERIFY(request.startsWith("M-SEARCH * HTTP/1.1\r\n"));
        QVERIFY(request.contains("\r\nMAN: \"ssdp:discover\"\r\n"));
        QVERIFY(request.contains("\r\nMX: 1\r\n"));
        QVERIFY(request.endsWith("\r\n\r\n"));
    }

    void upnpDescription()
    {
        const auto description = UpnpDescriptionReader::read(tvDescription);
        QVERIFY(description);
        QCOMPARE(description->deviceType, QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"));
        // The &amp; comes back as a plain "&".
        QCOMPARE(description->friendlyName, QStringLiteral("TV da sala & cozinha"));
        QCOMPARE(description->manufacturer, QStringLiteral("Samsung Electronics"));
        QCOMPARE(description->modelName, QStringLiteral("QN55Q60"));
        // Only embedded devices' types are kept; their names are ignored.
        QCOMPARE(description->embeddedDeviceTypes,
                 QStringList{QStringLiteral("urn:schemas-upnp-org:device:MediaServer:1")});
    }

    // A document type declaration is refused whole: no entity, external or internal, is ever read.
    void upnpRefusesHostileDocuments_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("an external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                          "<root><device><friendlyName>&x;</friendlyName></device></root>");
        // 10 characters times 10 times 8 expand to only 800, yet the document is still refused
        // because it declares a document type.
        QTest::newRow("entities that multiply") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
            "<root><device><friendlyName>&c;</friendlyName></device></root>");
        QTest::newRow("an undeclared entity")
            << QByteArray("<root><device><friendlyName>&nope;</friendlyName></device></root>");
        QTest::newRow("not a description") << QByteArray("<html><body>router login</body></html>");
        QTest::newRow("no device") << QByteArray("<root xmlns=\"urn:schemas-upnp-org:device-1-0\"></root>");
        // Stops inside the document, so its elements never close.
        QTest::newRow("cut short") << QByteArray(tvDescription).left(200);
        // 40 nested <a> elements sit inside device.
        QTest::newRow("too deep") << QByteArray("<root><device><friendlyName>x</friendlyName>") +
                                         QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40) +
                                         "</device></root>";
        // The comment alone holds maxDocumentSize bytes, so the whole document is larger than the
        // limit.
        QTest::newRow("too big") << QByteArray("<root><device><friendlyName>x</friendlyName><!--") +
                                        QByteArray(UpnpDescriptionReader::maxDocumentSize, 'x') +
                                        "--></device></root>";
    }
    void upnpRefusesHostileDocuments()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!UpnpDescriptionReader::read(bytes));
    }
};

QTEST_GUILESS_MAIN(TestIdentityReaders)
#include "tst_identity_readers.moc"
