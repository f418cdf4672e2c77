// The ARP helper's command line: an interface name and a /24 base, exactly, and nothing else.
#include "helper_arguments.h"

#include <QtTest>

// Table-driven check of parseHelperArguments: each row gives the arguments after the program name
// and whether they must be accepted, and accepted rows also give the interface name and the three
// base bytes expected.
class TstHelperArguments : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments"); // argv[1..]
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("interfaceName");
        QTest::addColumn<QByteArray>("base"); // the three octets, when accepted

        // Rejected rows leave the name and base at their empty defaults; parse() returns before
        // comparing them.
        const auto row = [](const char *name, QList<QByteArray> arguments, bool accepted,
                            QByteArray interfaceName = {}, QByteArray base = {}) {
            QTest::newRow(name) << arguments << accepted << interfaceName << base;
        };
        row("wifi", {"wlp2s0", "192.168.1"}, true, "wlp2s0", QByteArray::fromHex("c0a801"));
        row("zeros and the largest octets", {"eth0", "0.255.0"}, true, "eth0", QByteArray::fromHex("00ff00"));
        // With the sixteen-byte row below, this pins the longest accepted interface name at
        // fifteen bytes.
        row("fifteen-byte name", {"abcdefghijklmno", "10.0.0"}, true, "abcdefghijklmno",
            QByteArray::fromHex("0a0000"));
        row("name with dots and dashes", {"br-lan.10", "10.0.0"}, true, "br-lan.10",
            QByteArray::fromHex("0a0000"));

        row("no arguments", {}, false);
        row("interface only", {"eth0"}, false);
        row("one more", {"eth0", "10.0.0", "x"}, false);
        row("sixteen-byte name", {"abcdefghijklmnop", "10.0.0"}, false);
        row("empty name", {"", "10.0.0"}, false);
        row("dot", {".", "10.0.0"}, false);
        row("dot dot", {"..", "10.0.0"}, false);
        row("slash", {"a/b", "10.0.0"}, false);
        // An alias label such as eth0:1 is refused even though every other character in it is
        // accepted in names.
        row("colon (an alias label)", {"eth0:1", "10.0.0"}, false);
        row("space", {"eth 0", "10.0.0"}, false);
        row("tab", {"eth\t0", "10.0.0"}, false);
        row("newline", {"eth0\n", "10.0.0"}, false);
        row("delete character", {"eth\x7f", "10.0.0"}, false);
        row("two octets", {"eth0", "10.0"}, false);
        row("four octets", {"eth0", "10.0.0.1"}, false);
        row("trailing dot", {"eth0", "10.0.0."}, false);
        row("leading dot", {"eth0", ".10.0.0"}, false);
        row("empty octet", {"eth0", "10..0"}, false);
        // Octets must be plain decimal, at most 255, one to three digits and without a leading
        // zero, so each of the next rows is refused for a single rule.
        row("256", {"eth0", "10.0.256"}, false);
        row("leading zero", {"eth0", "10.00.0"}, false);
        row("four digits", {"eth0", "10.0.0001"}, false);
        row("sign", {"eth0", "10.+1.0"}, false);
        row("hex", {"eth0", "0x0a.0.0"}, false);
        row("space in the base", {"eth0", "10.0.0 "}, false);
        row("empty base", {"eth0", ""}, false);
    }
    void parse()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, interfaceName);
        QFETCH(QByteArray, base);
        // argv[0] is a program name, counted in argc as in a real main(); the pointers stay valid
        // because `arguments` outlives the call.
        std::vector<const char *> argv{"lanorix-arp-helper"};
        for (const QByteArray &a : arguments)
            argv.push_back(a.constData());
        HelperArguments parsed;
        // A marker byte written before the call: on refusal the parser must leave the output as it
        // was, which is checked through this byte.
        parsed.base[0] = 0xEE;
        QCOMPARE(parseHelperArguments(static_cast<int>(argv.size()), argv.data(), &parsed), accepted);
        if (!accepted) {
            QCOMPARE(parsed.base[0], 0xEE); // untouched
            return;
        }
        QCOMPARE(QByteArray(parsed.interfaceName), interfaceName);
        // The base is read as exactly three raw bytes, while the name is read up to its
        // terminating NUL.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(parsed.base), 3), base);
    }
};

QTEST_GUILESS_MAIN(TstHelperArguments)
#include "tst_helper_arguments.moc"
