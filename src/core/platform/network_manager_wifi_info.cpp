/*
 * Reads Wi-Fi facts from NetworkManager by chaining asynchronous D-Bus calls. property() makes one
 * Properties.Get call. activeWifiDevice() lists the devices and picks the first activated Wi-Fi
 * one. linkedProperty() follows an object-path property from that device to its IP configuration
 * or access point, then reads a property there. Each public query repeats the whole chain from
 * device lookup onward, one awaited call at a time, so nothing is cached between queries. The only
 * state kept is the bus connection and the call timeout.
 */
#include "core/platform/network_manager_wifi_info.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QHostAddress>

#include <utility>

namespace {

// Service, object and interface names on the NetworkManager bus; every call below is addressed to
// the service with one of these interfaces.
const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString nmInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString wirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString accessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString ip4ConfigInterface = QStringLiteral("org.freedesktop.NetworkManager.IP4Config");
const QString ip6ConfigInterface = QStringLiteral("org.freedesktop.NetworkManager.IP6Config");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Values compared against the device's DeviceType and State properties in activeWifiDevice().
constexpr uint deviceTypeWifi = 2;
constexpr uint deviceStateActivated = 100;

// "aa{sv}" as NetworkManager's AddressData sends it.
QList<QVariantMap> addressData(const QVariant &value)
{
    // An empty list comes back when the value is not a D-Bus argument or is not an array, so
    // callers simply find no entries. Each map carries keys such as "address" and "prefix".
    QList<QVariantMap> entries;
    if (!value.canConvert<QDBusArgument>())
        return entries;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return entries;
    argument.beginArray();
    while (!argument.atEnd()) {
        QVariantMap entry;
        argument >> entry;
        entries.append(entry);
    }
    argument.endArray();
    return entries;
}

std::optional<QString> objectPath(const QVariant &value)
{
    // NetworkManager uses "/" for a link that points to no object, so both "/" and an empty path
    // count as no link here.
    if (!value.canConvert<QDBusObjectPath>())
        return std::nullopt;
    const QString path = value.value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    return path;
}

std::optional<QString> nonEmpty(QString text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

quint32 maskOf(int prefix)
{
    return prefix <= 0 ? 0 : prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1);
}

} // namespace

// Only stores the bus and timeout; no call is made until a query runs.
NetworkManagerWifiInfo::NetworkManagerWifiInfo(QDBusConnection bus, int callTimeoutMs)
    : m_bus(std::move(bus)), m_callTimeoutMs(callTimeoutMs)
{
}

// Yields nothing on a disconnected bus, an error reply (including a timeout), an empty reply, or a
// value that is not wrapped. Properties.Get wraps its answer in a D-Bus variant, which is
// unwrapped before it is returned.
QCoro::Task<std::optional<QVariant>> NetworkManagerWifiInfo::property(QString path, QString interface,
                                                                      QString name)
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    QDBusMessage message =
        QDBusMessage::createMethodCall(nmService, path, propertiesInterface, QStringLiteral("Get"));
    message << interface << name;
    const QDBusPendingCall call = m_bus.asyncCall(message, m_callTimeoutMs);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    const QVariant value = reply.arguments().constFirst();
    if (!value.canConvert<QDBusVariant>())
        co_return std::nullopt;
    co_return value.value<QDBusVariant>().variant();
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::activeWifiDevice()
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    // GetDevices answers with an array of object paths, decoded into the list below.
    const QDBusMessage message =
        QDBusMessage::createMethodCall(nmService, nmPath, nmInterface, QStringLiteral("GetDevices"));
    const QDBusPendingCall call = m_bus.asyncCall(message, m_callTimeoutMs);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    const QVariant devicesValue = reply.arguments().constFirst();
    if (!devicesValue.canConvert<QDBusArgument>())
        co_return std::nullopt;
    QList<QDBusObjectPath> devices;
    devicesValue.value<QDBusArgument>() >> devices;
    // Each device costs up to two more calls. A device whose type cannot be read is skipped, and
    // only the first activated Wi-Fi device counts, in the order NetworkManager lists them.
    for (const QDBusObjectPath &device : std::as_const(devices)) {
        const auto type = co_await property(device.path(), deviceInterface, QStringLiteral("DeviceType"));
        if (!type || type->toUInt() != deviceTypeWifi)
            continue;
        const auto state = co_await property(device.path(), deviceInterface, QStringLiteral("State"));
        if (state && state->toUInt() == deviceStateActivated)
            co_return device.path();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QVariant>> NetworkManagerWifiInfo::linkedProperty(QString link,
                                                                            QString linkInterface,
                                                                            QString targetInterface,
                                                                            QString name)
{
    // For example, for the access point's HwAddress, the device's ActiveAccessPoint path is read
    // on the Wireless interface, and HwAddress is then read from that path. Any missing link along
    // the chain yields nothing.
    const auto device = co_await activeWifiDevice();
    if (!device)
        co_return std::nullopt;
    const auto linkValue = co_await property(*device, linkInterface, link);
    const std::optional<QString> target = linkValue ? objectPath(*linkValue) : std::nullopt;
    if (!target)
        co_return std::nullopt;
    co_return co_await property(*target, targetInterface, name);
}

QCoro::Task<std::optional<NetworkManagerWifiInfo::Ipv4Address>> NetworkManagerWifiInfo::firstIpv4Address()
{
    const auto data = co_await linkedProperty(QStringLiteral("Ip4Config"), deviceInterface,
                                              ip4ConfigInterface, QStringLiteral("AddressData"));
    if (!data)
        co_return std::nullopt;
    // Takes the first entry whose prefix converts to an integer and whose address parses as IPv4.
    // Later entries are ignored, and entries without a usable prefix are skipped.
    for (const QVariantMap &entry : addressData(*data)) {
        const QString address = entry.value(QStringLiteral("address")).toString();
        bool ok = false;
        const int prefix = entry.value(QStringLiteral("prefix")).toInt(&ok);
        if (ok && QHostAddress(address).protocol() == QAbstractSocket::IPv4Protocol)
            co_return Ipv4Address{address, prefix};
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::wifiIP()
{
    const auto address = co_await firstIpv4Address();
    co_return address ? std::optional<QString>(address->address) : std::nullopt;
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::wifiGatewayIP()
{
    const auto gateway = co_await linkedProperty(QStringLiteral("Ip4Config"), deviceInterface,
                                                 ip4ConfigInterface, QStringLiteral("Gateway"));
    // An empty gateway string means there is none and becomes nothing.
    co_return gateway ? nonEmpty(gateway->toString()) : std::nullopt;
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::wifiBSSID()
{
    const auto bssid = co_await linkedProperty(QStringLiteral("ActiveAccessPoint"), wirelessInterface,
                                               accessPointInterface, QStringLiteral("HwAddress"));
    // Lower-cased to meet the WifiInfo form of lower-case hex pairs.
    co_return bssid ? nonEmpty(bssid->toString().toLower()) : std::nullopt;
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::wifiBroadcast()
{
    const auto address = co_await firstIpv4Address();
    if (!address)
        co_return std::nullopt;
    const quint32 ip = QHostAddress(address->address).toIPv4Address();
    co_return QHostAddress(ip | ~maskOf(address->prefix)).toString();
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::wifiIPv6()
{
    const auto data = co_await linkedProperty(QStringLiteral("Ip6Config"), deviceInterface,
                                              ip6ConfigInterface, QStringLiteral("AddressData"));
    if (!data)
        co_return std::nullopt;
    // A global address says more about the network than the link-local one every interface has.
    std::optional<QString> linkLocal;
    // Returns the first non-link-local IPv6 address found. If there is none, it returns the first
    // link-local one, and it returns nothing when no IPv6 entry exists.
    for (const QVariantMap &entry : addressData(*data)) {
        const QString text = entry.value(QStringLiteral("address")).toString();
        const QHostAddress address(text);
        if (address.protocol() != QAbstractSocket::IPv6Protocol)
            continue;
        if (!address.isLinkLocal())
            co_return text;
        if (!linkLocal)
            linkLocal = text;
    }
    co_return linkLocal;
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::wifiName()
{
    const auto ssid = co_await linkedProperty(QStringLiteral("ActiveAccessPoint"), wirelessInterface,
                                              accessPointInterface, QStringLiteral("Ssid"));
    if (!ssid)
        co_return std::nullopt;
    // Ssid is a byte array, decoded as UTF-8 (invalid sequences become replacement characters); an
    // empty name yields nothing.
    co_return nonEmpty(QString::fromUtf8(ssid->toByteArray()));
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::wifiSubmask()
{
    const auto address = co_await firstIpv4Address();
    if (!address)
        co_return std::nullopt;
    // For example, prefix 24 becomes 255.255.255.0.
    co_return QHostAddress(maskOf(address->prefix)).toString();
}

std::unique_ptr<WifiInfo> createPlatformWifiInfo()
{
    // Uses the system bus and a 2000 ms call timeout by default.
    return std::make_unique<NetworkManagerWifiInfo>();
}
