/*
 * Decides from a DeviceIdentity what to call the device and what kind it is. Small matchers test
 * service lists, UPnP device types, maker names and phone-like names. role(), the name chain and
 * kind() apply them in a fixed priority order, and kindKey/kindOfKey map kinds to and from stored
 * text through one table.
 */
#include "core/identity/identity_rules.h"

#include <QRegularExpression>

#include <initializer_list>

namespace {

bool sameAddress(const QString &ip, const std::optional<QString> &other)
{
    return other && ip.trimmed() == other->trimmed();
}

bool offersAny(const QStringList &services, std::initializer_list<const char *> types)
{
    for (const char *type : types) {
        // Each entry must equal a type as a whole, ignoring case: "_IPP._tcp" matches "_ipp._tcp",
        // but "_ipp._tcp.local" does not.
        if (services.contains(QLatin1String(type), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// "urn:schemas-upnp-org:device:MediaRenderer:1" has the device type "MediaRenderer".
bool hasUpnpType(const QStringList &types, std::initializer_list<const char *> names)
{
    for (const QString &type : types) {
        for (const char *name : names) {
            // The trailing colon keeps "Printer" from matching a longer type such as
            // "...:device:PrinterBasic:1".
            if (type.contains(QLatin1String(":device:") + QLatin1String(name) + QLatin1Char(':'),
                              Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

bool makerIsOneOf(const DeviceIdentity &identity, std::initializer_list<const char *> prefixes)
{
    // Both the registered maker and the UPnP manufacturer are tried, each as a prefix, so "Canon
    // Inc." matches "Canon"; empty names are ignored.
    for (const QString &maker : {identity.maker.name, identity.facts.upnpManufacturer}) {
        for (const char *prefix : prefixes) {
            if (!maker.isEmpty() && maker.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

bool namedLikeAPhone(const DeviceIdentity &identity)
{
    const DeviceFacts &facts = identity.facts;
    // A letter on either side breaks the match: "Johns-iPhone" and "galaxy2" match, "iphonex" does
    // not.
    static const QRegularExpression phone(
        QStringLiteral("(^|[^a-z])(iphone|ipad|android|galaxy|pixel)([^a-z]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &name :
         {facts.mdnsName, facts.dnsName, facts.netbiosName, facts.upnpName, identity.learnedName}) {
        if (!name.isEmpty() && phone.match(name).hasMatch())
            return true;
    }
    return false;
}

} // namespace

namespace IdentityRules {

DeviceRole role(const QString &ip, const std::optional<QString> &localIp,
                const std::optional<QString> &gatewayIp)
{
    if (sameAddress(ip, localIp))
        return DeviceRole::ThisComputer;
    if (sameAddress(ip, gatewayIp))
        return DeviceRole::Gateway;
    return DeviceRole::Other;
}

QString networkName(const DeviceFacts &facts)
{
    for (const QString *name :
         {&facts.upnpName, &facts.serviceName, &facts.mdnsName, &facts.netbiosName, &facts.dnsName}) {
        if (!name->isEmpty())
            return *name;
    }
    return {};
}

QString bestName(const DeviceIdentity &identity)
{
    if (!identity.ownerName.isEmpty())
        return identity.ownerName;
    const QString fromNetwork = networkName(identity.facts);
    if (!fromNetwork.isEmpty())
        return fromNetwork;
    if (!identity.learnedName.isEmpty())
        return identity.learnedName;
    // When nothing names the gateway, it still gets the router label.
    return identity.role == DeviceRole::Gateway ? routerLabel : QString();
}

// Unlike bestName, this leaves out the owner's name and the learned name, so only what the network
// said, or the router label, reaches the hostname column.
QString storedHostname(const DeviceIdentity &identity)
{
    const QString fromNetwork = networkName(identity.facts);
    if (!fromNetwork.isEmpty())
        return fromNetwork;
    return identity.role == DeviceRole::Gateway ? routerLabel : QString();
}

DeviceKind kind(const DeviceIdentity &identity)
{
    if (identity.role == DeviceRole::ThisComputer)
        return DeviceKind::ThisComputer;
    if (identity.role == DeviceRole::Gateway)
        return DeviceKind::Router;
    // A kind stored by an earlier scan beats everything the facts could suggest.
    if (identity.learnedKind)
        return *identity.learnedKind;

    const DeviceFacts &facts = identity.facts;
    const QStringList &services = facts.services;
    const bool nasMaker =
        makerIsOneOf(identity, {"Synology", "QNAP", "Western Digital", "Asustor", "TerraMaster"});
    const bool computerServices =
        offersAny(services, {"_workstation._tcp", "_ssh._tcp", "_sftp-ssh._tcp", "_rfb._tcp", "_smb._tcp"});

    // Printers are tested first, so a printer that also offers _smb._tcp is not taken for a
    // computer.
    if (offersAny(services, {"_ipp._tcp", "_ipps._tcp", "_printer._tcp", "_pdl-datastream._tcp"}) ||
        hasUpnpType(facts.upnpTypes, {"Printer"}))
        return DeviceKind::Printer;
    if (nasMaker || offersAny(services, {"_adisk._tcp", "_nfs._tcp"}))
        return DeviceKind::NetworkStorage;
    if (hasUpnpType(facts.upnpTypes, {"MediaRenderer"}) ||
        facts.upnpTypes.contains(QStringLiteral("urn:dial-multiscreen-org:device:dial:1"),
                                 Qt::CaseInsensitive) ||
        offersAny(services, {"_googlecast._tcp", "_spotify-connect._tcp"}) ||
        (!computerServices && offersAny(services, {"_airplay._tcp", "_raop._tcp"})))
        return DeviceKind::MediaPlayer;
    if (hasUpnpType(facts.upnpTypes, {"InternetGatewayDevice", "WANDevice"}))
        return DeviceKind::Router;
    if (offersAny(services, {"_apple-mobdev2._tcp"}) || namedLikeAPhone(identity))
        return DeviceKind::PhoneOrTablet;
    if (computerServices || facts.netbiosAnswered || hasUpnpType(facts.upnpTypes, {"MediaServer"}))
        return DeviceKind::Computer;
    // Makers that make little else.
    if (makerIsOneOf(identity, {"Brother", "Canon", "Seiko Epson", "Lexmark", "Kyocera", "Xerox", "Ricoh"}))
        return DeviceKind::Printer;
    if (makerIsOneOf(identity, {"Roku", "Sonos"}))
        return DeviceKind::MediaPlayer;
    if (makerIsOneOf(identity, {"Raspberry Pi", "Intel Corporate", "Dell", "Lenovo", "Micro-Star", "ASRock"}))
        return DeviceKind::Computer;
    return DeviceKind::Other;
}

namespace {

// One table serves both directions, with each kind listed once.
const std::pair<DeviceKind, const char *> kindKeys[] = {
    {DeviceKind::Router, "router"},
    {DeviceKind::ThisComputer, "thisComputer"},
    {DeviceKind::Computer, "computer"},
    {DeviceKind::PhoneOrTablet, "phoneOrTablet"},
    {DeviceKind::Printer, "printer"},
    {DeviceKind::MediaPlayer, "mediaPlayer"},
    {DeviceKind::NetworkStorage, "networkStorage"},
    {DeviceKind::Other, "other"},
};

} // namespace

QString kindKey(DeviceKind kind)
{
    for (const auto &[known, key] : kindKeys) {
        if (known == kind)
            return QLatin1String(key);
    }
    return {};
}

std::optional<DeviceKind> kindOfKey(const QString &key)
{
    for (const auto &[kind, known] : kindKeys) {
        // Keys match exactly and case-sensitively: "printer" gives Printer, while "Printer" gives
        // nothing.
        if (key == QLatin1String(known))
            return kind;
    }
    return std::nullopt;
}

} // namespace IdentityRules
