// What a scan changed: new devices, arrivals and departures, the gateway answering with another
// hardware address, and addresses answering with two.
#include "core/monitoring/scan_changes.h"

#include <QtTest>

namespace {

// These keys are already colon-separated upper case, the form macKey returns unchanged (the first
// macKeys row), so they compare directly with the keys compareScan reports.
const QString macA = QStringLiteral("02:18:00:00:00:01");
const QString macB = QStringLiteral("02:18:00:00:00:14");
const QString macC = QStringLiteral("02:18:00:00:00:15");
const QString macD = QStringLiteral("02:18:00:00:01:01");

SeenDevice seen(int host, const QString &mac)
{
    return {QStringLiteral("192.168.1.%1").arg(host), mac};
}

// Each pair maps a known hardware address to whether it was online after the previous scan; false
// means known but absent. Leaving gatewayMac empty means no gateway hardware address was
// remembered, so no gateway change can be reported.
PresenceBefore before(std::initializer_list<std::pair<QString, bool>> devices,
                      std::optional<QString> gatewayMac = std::nullopt)
{
    PresenceBefore known;
    for (const auto &[mac, online] : devices)
        known.onlineByMac.insert(mac, online);
    known.gatewayMac = std::move(gatewayMac);
    return known;
}

} // namespace

// QTest::addColumn and QFETCH need these types registered to carry them through the data table.
Q_DECLARE_METATYPE(PresenceBefore)
Q_DECLARE_METATYPE(QList<SeenDevice>)
Q_DECLARE_METATYPE(ScanChanges)

class TestScanChanges : public QObject
{
    Q_OBJECT

private slots:
    // An expected empty QString marks text macKey rejects: mixed separators, too few octets,
    // non-hex digits or nothing at all; accepted text is trimmed, upper-cased and given colons.
    void macKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("as the sweep gives it") << macB << macB;
        QTest::newRow("lower case") << QStringLiteral("aa:bb:cc:0d:ee:ff")
                                    << QStringLiteral("AA:BB:CC:0D:EE:FF");
        QTest::newRow("dashes") << QStringLiteral("aa-bb-cc-dd-ee-ff") << QStringLiteral("AA:BB:CC:DD:EE:FF");
        QTest::newRow("spaces around")
            << QStringLiteral(" aa:bb:cc:dd:ee:ff\n") << QStringLiteral("AA:BB:CC:DD:EE:FF");
        QTest::newRow("mixed separators") << QStringLiteral("aa:bb-cc:dd:ee:ff") << QString();
        QTest::newRow("too short") << QStringLiteral("aa:bb") << QString();
        QTest::newRow("not hexadecimal") << QStringLiteral("gg:bb:cc:dd:ee:ff") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void macKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(macKey(text), key);
    }

    // In each expected ScanChanges, every field not set stays empty, false or absent, so a row
    // also asserts that nothing else changed.
    void compare_data()
    {
        QTest::addColumn<PresenceBefore>("known");
        QTest::addColumn<QList<SeenDevice>>("sweep");
        QTest::addColumn<ScanChanges>("expected");

        // With nothing known, firstScan is set and every seen device counts as both new and
        // appeared.
        ScanChanges first;
        first.newDevices = {seen(1, macA), seen(20, macB)};
        first.appeared = {macA, macB};
        first.firstScan = true;
        QTest::newRow("first scan: everything is new")
            << PresenceBefore{} << QList<SeenDevice>{seen(1, macA), seen(20, macB)} << first;

        ScanChanges added;
        added.newDevices = {seen(21, macC)};
        added.appeared = {macC};
        QTest::newRow("a host added")
            << before({{macA, true}, {macB, true}})
            << QList<SeenDevice>{seen(1, macA), seen(20, macB), seen(21, macC)} << added;

        // Known order is C, A, B and only A answers, yet left comes out as B then C: departures
        // are reported sorted.
        ScanChanges left;
        left.left = {macB, macC};
        QTest::newRow("two hosts left, sorted")
            << before({{macC, true}, {macA, true}, {macB, true}}) << QList<SeenDevice>{seen(1, macA)} << left;

        // macB is in onlineByMac as offline, so its return is an arrival but not a new device.
        ScanChanges back;
        back.appeared = {macB};
        QTest::newRow("a known host came back, not new")
            << before({{macA, true}, {macB, false}}) << QList<SeenDevice>{seen(1, macA), seen(20, macB)}
            << back;

        // Presence is keyed by hardware address alone: a known online device answering from
        // address 33 yields an entirely empty result.
        ScanChanges moved;
        QTest::newRow("a host on another address is the same device")
            << before({{macB, true}}) << QList<SeenDevice>{seen(33, macB)} << moved;

        // A device with an empty hardware address counts as neither new, arrived nor duplicate.
        ScanChanges noMac;
        QTest::newRow("a device without a hardware address is left out")
            << before({{macA, true}}) << QList<SeenDevice>{seen(1, macA), seen(7, QString())} << noMac;

        // Address 20 answers with macB and macD; the duplicate lists them in sweep order, and
        // macD, unknown before, is still new and appeared.
        ScanChanges duplicate;
        duplicate.newDevices = {seen(20, macD)};
        duplicate.appeared = {macD};
        duplicate.duplicates = {DuplicateAddress{QStringLiteral("192.168.1.20"), {macB, macD}}};
        QTest::newRow("one address, two hardware addresses")
            << before({{macA, true}, {macB, true}})
            << QList<SeenDevice>{seen(1, macA), seen(20, macB), seen(20, macD)} << duplicate;

        // Only macD answers at the gateway address while macA was remembered, so the change is A
        // to D, and macA also departs.
        ScanChanges gateway;
        gateway.newDevices = {seen(1, macD)};
        gateway.appeared = {macD};
        gateway.left = {macA};
        gateway.gatewayChange = GatewayChange{QStringLiteral("192.168.1.1"), macA, macD};
        QTest::newRow("the gateway answers with another hardware address")
            << before({{macA, true}}, macA) << QList<SeenDevice>{seen(1, macD)} << gateway;

        // The remembered macA still answers at .1 beside macD, so this is a duplicate (listed in
        // sweep order D, A) and not a gateway change.
        ScanChanges gatewayStillThere;
        gatewayStillThere.newDevices = {seen(1, macD)};
        gatewayStillThere.appeared = {macD};
        gatewayStillThere.duplicates = {DuplicateAddress{QStringLiteral("192.168.1.1"), {macD, macA}}};
        QTest::newRow("the known gateway still answers beside another: a duplicate, no change")
            << before({{macA, true}}, macA) << QList<SeenDevice>{seen(1, macD), seen(1, macA)}
            << gatewayStillThere;

        // The remembered gateway hardware address is only compared against what answers at the
        // gateway address; silence there is a plain departure.
        ScanChanges gatewaySilent;
        gatewaySilent.left = {macA};
        QTest::newRow("a gateway that did not answer changed nothing")
            << before({{macA, true}, {macB, true}}, macA) << QList<SeenDevice>{seen(20, macB)}
            << gatewaySilent;
    }
    // gatewayChange is compared by presence first, then by value, so its contents are read only
    // when both sides hold one.
    void compare()
    {
        QFETCH(PresenceBefore, known);
        QFETCH(QList<SeenDevice>, sweep);
        QFETCH(ScanChanges, expected);
        const ScanChanges changes = compareScan(known, sweep, QStringLiteral("192.168.1.1"));
        QCOMPARE(changes.newDevices, expected.newDevices);
        QCOMPARE(changes.appeared, expected.appeared);
        QCOMPARE(changes.left, expected.left);
        QCOMPARE(changes.duplicates, expected.duplicates);
        QCOMPARE(changes.gatewayChange.has_value(), expected.gatewayChange.has_value());
        if (expected.gatewayChange)
            QCOMPARE(*changes.gatewayChange, *expected.gatewayChange);
        QCOMPARE(changes.firstScan, expected.firstScan);
    }
};

QTEST_GUILESS_MAIN(TestScanChanges)
#include "tst_scan_changes.moc"
