// What a person sees of a device, decided without a network: the maker its hardware address names
// (the IEEE registries compiled in, longest prefix first), names made safe to show, and the rules for
// the best name and the kind.
#include "core/identity/hardware_address.h"
#include "core/identity/identity_rules.h"
#include "core/identity/maker.h"
#include "core/identity/name_text.h"

#include <QTest>

// These metatype declarations let the enums, the facts struct and optional strings travel through
// QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Maker::Origin)
Q_DECLARE_METATYPE(DeviceKind)
Q_DECLARE_METATYPE(DeviceRole)
Q_DECLARE_METATYPE(DeviceFacts)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Builds an identity the way the rules see one. The maker comes from Maker::of on the same
// address, so a row that changes only the address changes the maker too.
DeviceIdentity device(DeviceFacts facts, const QString &mac = QStringLiteral("00:11:22:33:44:55"),
                      DeviceRole role = DeviceRole::Other)
{
    DeviceIdentity identity;
    identity.ip = QStringLiteral("198.18.0.20");
    identity.mac = mac;
    identity.role = role;
    identity.maker = Maker::of(mac);
    identity.facts = std::move(facts);
    return identity;
}

// Turns Latin-1 service types such as "_ipp._tcp" into the facts' service list and leaves every
// other fact at its default.
DeviceFacts services(std::initializer_list<const char *> types)
{
    DeviceFacts facts;
    for (const char *type : types)
        facts.services << QString::fromLatin1(type);
    return facts;
}

} // namespace

class TestIdentityRules : public QObject
{
    Q_OBJECT

private slots:
    void hardwareAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal"); // empty: refused
        QTest::addColumn<bool>("local");
        // The output is upper case with colons, whatever separator the input used. The local flag
        // follows the second-lowest bit of the first octet: 0x3C has it clear, while 0xDA and 0x02
        // have it set.
        QTest::newRow("colons") << QStringLiteral("3c:a6:2f:11:22:33") << QStringLiteral("3C:A6:2F:11:22:33")
                                << false;
        QTest::newRow("dashes") << QStringLiteral("DA-A1-19-00-00-01") << QStringLiteral("DA:A1:19:00:00:01")
                                << true;
        // Surrounding spaces are tolerated, and twelve bare hex digits are grouped into pairs.
        QTest::newRow("digits only") << QStringLiteral(" 021800000014 ")
                                     << QStringLiteral("02:18:00:00:00:14") << true;
        // The address is refused if it mixes separator styles, has a digit that is not hexadecimal
        // or has fewer than six octets. Empty text is refused too.
        QTest::newRow("mixed separators") << QStringLiteral("3c:a6-2f:11:22:33") << QString() << false;
        QTest::newRow("not hexadecimal") << QStringLiteral("3g:a6:2f:11:22:33") << QString() << false;
        QTest::newRow("too short") << QStringLiteral("3c:a6:2f:11:22") << QString() << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }
    void hardwareAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        QFETCH(bool, local);
        const std::optional<HardwareAddress> address = HardwareAddress::parse(text);
        // A refused parse must give no value. Only an accepted one is checked for its text and its
        // local flag.
        QCOMPARE(address.has_value(), !normal.isEmpty());
        if (address) {
            QCOMPARE(address->toString(), normal);
            QCOMPARE(address->isLocallyAdministered(), local);
        }
    }

    // One address per registry: the longest listed prefix names the maker; the IEEE's own blocks,
    // split among smaller makers, and private assignments name none.
    void makers_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<Maker::Origin>("origin");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bits");
        const auto registered = Maker::Origin::Registered;
        // prefixBits tells which registry matched: 24 for MA-L, 28 for MA-M, and 36 for both MA-S
        // and IAB.
        QTest::newRow("MA-L") << QStringLiteral("3C:A6:2F:11:22:33") << registered
                              << QStringLiteral("AVM Audiovisuelles Marketing und Computersysteme GmbH")
                              << 24;
        // The name comes back without the quotes it carries in the registry.
        QTest::newRow("MA-L, quoted in the registry") << QStringLiteral("00:80:77:01:02:03") << registered
                                                      << QStringLiteral("Brother industries, LTD.") << 24;
        QTest::newRow("MA-M") << QStringLiteral("20:85:93:B1:23:45") << registered
                              << QStringLiteral("IOG Products LLC") << 28;
        // This address and the MA-M row above share the 24-bit prefix 20:85:93 and differ in the
        // next hex digit, B against A. Only the 28-bit match tells the two makers apart.
        QTest::newRow("MA-M, a neighbour") << QStringLiteral("20:85:93:A0:00:00") << registered
                                           << QStringLiteral("H3 Industries, Inc.") << 28;
        QTest::newRow("MA-S") << QStringLiteral("70:B3:D5:F2:F1:23") << registered
                              << QStringLiteral("TELEPLATFORMS") << 36;
        QTest::newRow("IAB") << QStringLiteral("00:50:C2:7D:51:23") << registered
                             << QStringLiteral("DEUTA-WERKE GmbH") << 36;
        // The origin is Unknown, not PrivateAddress, because PrivateAddress is reserved for
        // locally administered addresses.
        QTest::newRow("a private MA-M block")
            << QStringLiteral("74:1A:E0:91:00:00") << Maker::Origin::Unknown << QString() << 0;
        // 0xDA has the locally administered bit set, so the origin is PrivateAddress with no name
        // and zero bits.
        QTest::newRow("locally administered")
            << QStringLiteral("DA:A1:19:00:00:01") << Maker::Origin::PrivateAddress << QString() << 0;
        // 0x01 has the group bit, the lowest bit of the first octet, set. A multicast address
        // names no maker and does not count as private either.
        QTest::newRow("a group address")
            << QStringLiteral("01:00:5E:00:00:FB") << Maker::Origin::Unknown << QString() << 0;
        // Text that does not parse yields Unknown with no name and zero bits, not an error.
        QTest::newRow("not an address")
            << QStringLiteral("unknown") << Maker::Origin::Unknown << QString() << 0;
    }
    void makers()
    {
        QFETCH(QString, mac);
        QFETCH(Maker::Origin, origin);
        QFETCH(QString, name);
        QFETCH(int, bits);
        const Maker maker = Maker::of(mac);
        QCOMPARE(maker.origin, origin);
        QCOMPARE(maker.name, name);
        QCOMPARE(maker.prefixBits, bits);
    }

    void namesMadeSafe_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Impressora da sala")
                               << QStringLiteral("Impressora da sala");
        // C0 controls, DEL and the C1 control U+0085 are dropped, while the printable characters
        // between them stay. That is why "[31m" survives.
        QTest::newRow("controls and escapes")
            << QStringLiteral("TV\x07\x1b[31m\x7f\u0085!") << QStringLiteral("TV[31m!");
        // Direction overrides, isolates and the right-to-left mark are removed, and the visible
        // letters remain in their stored order.
        QTest::newRow("direction overrides and isolates")
            << QStringLiteral("evil\u202Egnp.exe \u2066x\u2069\u200F") << QStringLiteral("evilgnp.exe x");
        // Zero-width space, the byte order mark and the soft hyphen vanish without leaving a space
        // behind.
        QTest::newRow("invisible formatting")
            << QStringLiteral("a\u200Bb\uFEFFc\u00ADd") << QStringLiteral("abcd");
        // Runs of space, tab, newline and U+2028 each become one space, and both ends are trimmed.
        QTest::newRow("white space collapsed")
            << QStringLiteral("  a \t\n b\u2028c  ") << QStringLiteral("a b c");
        // The zero-width joiner survives, so the joined emoji sequence is kept whole.
        QTest::newRow("joiners kept")
            << QStringLiteral("\U0001F468\u200D\U0001F4BB") << QStringLiteral("\U0001F468\u200D\U0001F4BB");
        // An unpaired high surrogate is dropped, and the rest of the text is kept.
        QTest::newRow("a lone surrogate")
            << QString(QChar(0xD800)) + QStringLiteral("x") << QStringLiteral("x");
        QTest::newRow("capped at 64 characters") << QString(80, u'n') << QString(64, u'n');
        // The cap counts code points, not UTF-16 units. 63 letters plus two surrogate pairs is 67
        // units; the result keeps 63 letters and one whole pair, which is 64 code points in 65
        // units.
        QTest::newRow("capped without splitting a pair")
            << QString(63, u'n') + QStringLiteral("\U0001F4BB\U0001F4BB")
            << QString(63, u'n') + QStringLiteral("\U0001F4BB");
        // When every character is removed, the result is an empty string.
        QTest::newRow("nothing left") << QStringLiteral("\u202E\x01 ") << QString();
    }
    void namesMadeSafe()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(NameText::clean(text), shown);
    }

    void bestName_data()
    {
        QTest::addColumn<DeviceFacts>("facts");
        QTest::addColumn<DeviceRole>("role");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("name");
        // `all` carries every source of a name. Each later row clears the source that won the row
        // before, and QTest stores a copy at each newRow, so earlier rows keep their values.
        DeviceFacts all;
        all.dnsName = QStringLiteral("tv.lan");
        all.netbiosName = QStringLiteral("TV");
        all.mdnsName = QStringLiteral("tv-sala");
        all.serviceName = QStringLiteral("Sala");
        all.upnpName = QStringLiteral("TV da sala");
        QTest::newRow("the owner's first")
            << all << DeviceRole::Other << QStringLiteral("Minha TV") << QStringLiteral("Minha TV");
        QTest::newRow("then UPnP") << all << DeviceRole::Other << QString() << QStringLiteral("TV da sala");
        all.upnpName.clear();
        QTest::newRow("then the service's name")
            << all << DeviceRole::Other << QString() << QStringLiteral("Sala");
        all.serviceName.clear();
        QTest::newRow("then multicast DNS")
            << all << DeviceRole::Other << QString() << QStringLiteral("tv-sala");
        all.mdnsName.clear();
        QTest::newRow("then NetBIOS") << all << DeviceRole::Other << QString() << QStringLiteral("TV");
        all.netbiosName.clear();
        QTest::newRow("then reverse DNS")
            << all << DeviceRole::Other << QString() << QStringLiteral("tv.lan");
        // With the gateway role, a discovered name still wins. The fallback applies only when no
        // name is left.
        QTest::newRow("the gateway's own name")
            << all << DeviceRole::Gateway << QString() << QStringLiteral("tv.lan");
        // An unnamed gateway gets the fixed name "Roteador", while an unnamed ordinary device and
        // this computer both get an empty string.
        QTest::newRow("an unnamed gateway")
            << DeviceFacts() << DeviceRole::Gateway << QString() << QStringLiteral("Roteador");
        QTest::newRow("unnamed") << DeviceFacts() << DeviceRole::Other << QString() << QString();
        QTest::newRow("this computer, unnamed")
            << DeviceFacts() << DeviceRole::ThisComputer << QString() << QString();
    }
    void bestName()
    {
        QFETCH(DeviceFacts, facts);
        QFETCH(DeviceRole, role);
        QFETCH(QString, owner);
        QFETCH(QString, name);
        // ownerName is set after device() because device() takes no owner.
        DeviceIdentity identity = device(facts, QStringLiteral("00:11:22:33:44:55"), role);
        identity.ownerName = owner;
        QCOMPARE(IdentityRules::bestName(identity), name);
    }

    void kinds_data()
    {
        QTest::addColumn<DeviceFacts>("facts");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<DeviceRole>("role");
        QTest::addColumn<DeviceKind>("kind");
        // anyMaker leads to Other when nothing else is known (see "nothing known"), so rows that
        // use it test facts and role alone.
        const QString anyMaker = QStringLiteral("00:11:22:33:44:55");
        // Role decides first: the gateway is a Router and this computer is ThisComputer, whatever
        // services they announce.
        QTest::newRow("the gateway, whatever it announces")
            << services({"_ipp._tcp"}) << anyMaker << DeviceRole::Gateway << DeviceKind::Router;
        QTest::newRow("this computer") << services({"_googlecast._tcp"}) << anyMaker
                                       << DeviceRole::ThisComputer << DeviceKind::ThisComputer;
        // IPP outweighs file sharing, so a device that announces both is a Printer.
        QTest::newRow("a printer over IPP")
            << services({"_ipp._tcp", "_smb._tcp"}) << anyMaker << DeviceRole::Other << DeviceKind::Printer;
        QTest::newRow("a cast device")
            << services({"_googlecast._tcp"}) << anyMaker << DeviceRole::Other << DeviceKind::MediaPlayer;
        QTest::newRow("an AirPlay receiver") << services({"_airplay._tcp", "_raop._tcp"}) << anyMaker
                                             << DeviceRole::Other << DeviceKind::MediaPlayer;
        // _airplay._tcp with _raop._tcp gives a MediaPlayer, but _airplay._tcp with _smb._tcp
        // gives a Computer, so file sharing outweighs it.
        QTest::newRow("a computer that also receives AirPlay")
            << services({"_airplay._tcp", "_smb._tcp"}) << anyMaker << DeviceRole::Other
            << DeviceKind::Computer;
        QTest::newRow("file sharing")
            << services({"_smb._tcp"}) << anyMaker << DeviceRole::Other << DeviceKind::Computer;
        // The same _smb._tcp announcement becomes NetworkStorage when the address's maker is one
        // the rules tie to storage. Here the maker refines the kind that the services give.
        QTest::newRow("file sharing by a storage maker")
            << services({"_smb._tcp"}) << QStringLiteral("00:11:32:01:02:03") << DeviceRole::Other
            << DeviceKind::NetworkStorage;
        DeviceFacts renderer;
        renderer.upnpTypes << QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1");
        QTest::newRow("a UPnP renderer")
            << renderer << anyMaker << DeviceRole::Other << DeviceKind::MediaPlayer;
        DeviceFacts gateway;
        gateway.upnpTypes << QStringLiteral("urn:schemas-upnp-org:device:InternetGatewayDevice:1");
        // A UPnP InternetGatewayDevice is a Router even without the gateway role.
        QTest::newRow("another router") << gateway << anyMaker << DeviceRole::Other << DeviceKind::Router;
        DeviceFacts windows;
        windows.netbiosAnswered = true;
        windows.netbiosName = QStringLiteral("DESKTOP-7Q2K");
        // netbiosAnswered alone is enough to give Computer.
        QTest::newRow("a NetBIOS answer") << windows << anyMaker << DeviceRole::Other << DeviceKind::Computer;
        DeviceFacts phone;
        phone.dnsName = QStringLiteral("android-3f9c.lan");
        // A phone-like reverse-DNS name gives PhoneOrTablet even on a locally administered
        // address; that address alone gives Other (see the last row).
        QTest::newRow("named like a phone")
            << phone << QStringLiteral("DA:A1:19:00:00:01") << DeviceRole::Other << DeviceKind::PhoneOrTablet;
        DeviceFacts notPhone;
        notPhone.dnsName = QStringLiteral("pixelart-server.lan");
        // Sharing only the start of a phone-like name is not enough, so the kind stays Other.
        QTest::newRow("a name that only starts alike")
            << notPhone << anyMaker << DeviceRole::Other << DeviceKind::Other;
        // With no facts at all, the maker from the quoted-registry-name row in makers_data makes
        // this a Printer.
        QTest::newRow("a printer maker, nothing announced")
            << DeviceFacts() << QStringLiteral("00:80:77:01:02:03") << DeviceRole::Other
            << DeviceKind::Printer;
        QTest::newRow("nothing known") << DeviceFacts() << anyMaker << DeviceRole::Other << DeviceKind::Other;
        QTest::newRow("a private address, nothing known")
            << DeviceFacts() << QStringLiteral("DA:A1:19:00:00:01") << DeviceRole::Other << DeviceKind::Other;
    }
    void kinds()
    {
        QFETCH(DeviceFacts, facts);
        QFETCH(QString, mac);
        QFETCH(DeviceRole, role);
        QFETCH(DeviceKind, kind);
        QCOMPARE(IdentityRules::kind(device(facts, mac, role)), kind);
    }

    void roles_data()
    {
        QTest::addColumn<QString>("ip");
        // Local and gateway are optional so that "not known" differs from an empty string.
        QTest::addColumn<std::optional<QString>>("local");
        QTest::addColumn<std::optional<QString>>("gateway");
        QTest::addColumn<DeviceRole>("role");
        const std::optional<QString> none;
        QTest::newRow("this PC") << QStringLiteral("192.168.1.37")
                                 << std::optional(QStringLiteral("192.168.1.37"))
                                 << std::optional(QStringLiteral("192.168.1.1")) << DeviceRole::ThisComputer;
        // Both sides are compared after trimming, so the newline and the trailing space do not
        // prevent a match.
        QTest::newRow("router, addresses trimmed")
            << QStringLiteral(" 192.168.1.1\n") << std::optional(QStringLiteral("192.168.1.37"))
            << std::optional(QStringLiteral("192.168.1.1 ")) << DeviceRole::Gateway;
        QTest::newRow("another device")
            << QStringLiteral("192.168.1.20") << std::optional(QStringLiteral("192.168.1.37"))
            << std::optional(QStringLiteral("192.168.1.1")) << DeviceRole::Other;
        // An empty IP stays Other: an absent address equals nothing, not even empty text.
        QTest::newRow("absent addresses never match, not even an empty one")
            << QString() << none << none << DeviceRole::Other;
        // When one address is both the local and the gateway address, ThisComputer wins because
        // the local address is checked first.
        QTest::newRow("local checked before gateway")
            << QStringLiteral("10.0.0.1") << std::optional(QStringLiteral("10.0.0.1"))
            << std::optional(QStringLiteral("10.0.0.1")) << DeviceRole::ThisComputer;
    }
    void roles()
    {
        QFETCH(QString, ip);
        QFETCH(std::optional<QString>, local);
        QFETCH(std::optional<QString>, gateway);
        QFETCH(DeviceRole, role);
        QCOMPARE(IdentityRules::role(ip, local, gateway), role);
    }
};

QTEST_GUILESS_MAIN(TestIdentityRules)
#include "tst_identity_rules.moc"
