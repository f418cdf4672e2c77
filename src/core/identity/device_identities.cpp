/*
 * Keeps an identity for each device of a scan and improves it with facts that name sources find on
 * the network. begin resets the state, builds identities from the scanned devices, loads owner
 * names and starts the sources on the PC's /24 targets. merge folds each source's facts into the
 * matching identity, and the lookup ends when every source has finished or the deadline fires.
 * deviceRow records what the scan's device row will hold; after devicesStored, each changed
 * identity is written again in the background.
 */
#include "core/identity/device_identities.h"

#include "core/database/daos/devices_dao.h"
#include "core/identity/hardware_address.h"
#include "core/identity/identity_rules.h"
#include "core/identity/mdns_source.h"
#include "core/identity/name_text.h"
#include "core/identity/netbios_source.h"
#include "core/identity/reverse_dns_source.h"
#include "core/identity/ssdp_source.h"
#include "core/utils/failure_text.h"

#include <QDebug>
#include <QPointer>

namespace {

// A non-empty value replaces the old one, so the last source to report a field wins; an empty
// value never erases.
void mergeText(QString &into, const QString &value)
{
    if (!value.isEmpty())
        into = value;
}

void mergeList(QStringList &into, const QStringList &values)
{
    // Union in first-seen order: values already present are not added again.
    for (const QString &value : values) {
        if (!into.contains(value))
            into.append(value);
    }
}

void mergeFacts(DeviceFacts &into, const DeviceFacts &from)
{
    mergeText(into.dnsName, from.dnsName);
    mergeText(into.mdnsName, from.mdnsName);
    mergeText(into.serviceName, from.serviceName);
    mergeList(into.services, from.services);
    mergeText(into.netbiosName, from.netbiosName);
    mergeText(into.netbiosWorkgroup, from.netbiosWorkgroup);
    // These flags only ever turn on: once any source reports a NetBIOS answer or a file server,
    // the flag stays set.
    into.netbiosAnswered = into.netbiosAnswered || from.netbiosAnswered;
    into.netbiosFileServer = into.netbiosFileServer || from.netbiosFileServer;
    mergeText(into.upnpName, from.upnpName);
    mergeText(into.upnpManufacturer, from.upnpManufacturer);
    mergeText(into.model, from.model);
    mergeList(into.upnpTypes, from.upnpTypes);
}

// Not awaited: the row is written in the background; a failure leaves the older values.
QCoro::Task<> storeIdentity(std::shared_ptr<DevicesDao> dao, QString ip, QString mac, QString hostname,
                            QString manufacturer, QString kind)
{
    // The parameters are taken by value and the DAO by shared_ptr, so the unawaited coroutine
    // keeps its own copies while it runs.
    try {
        co_await dao->updateIdentity(ip, mac, hostname, manufacturer, kind);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Device identity not stored: ") + currentFailureText();
    }
}

QString manufacturerOf(const DeviceIdentity &identity)
{
    // Only a maker whose origin is Registered counts as a manufacturer; any other origin stores an
    // empty one.
    return identity.maker.origin == Maker::Origin::Registered ? identity.maker.name : QString();
}

} // namespace

DeviceIdentities::DeviceIdentities(std::shared_ptr<DevicesDao> devicesDao, Sources sources, QObject *parent)
    : QObject(parent), m_devicesDao(std::move(devicesDao)), m_sources(std::move(sources))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &DeviceIdentities::finish);
    for (const std::unique_ptr<NameSource> &source : m_sources) {
        // The sources are owned through unique_ptr, so any QObject parent is dropped to stop it
        // from deleting them a second time.
        source->setParent(nullptr);
        connect(source.get(), &NameSource::factsFound, this, &DeviceIdentities::merge);
        connect(source.get(), &NameSource::finished, this, &DeviceIdentities::sourceFinished);
    }
}

DeviceIdentities::~DeviceIdentities()
{
    for (const std::unique_ptr<NameSource> &source : m_sources) {
        // Disconnecting first keeps anything a source emits while stopping from reaching this
        // object as it is destroyed.
        source->disconnect(this);
        source->stop();
    }
}

DeviceIdentities::Sources DeviceIdentities::networkSources()
{
    Sources sources;
    sources.push_back(std::make_unique<ReverseDnsSource>());
    sources.push_back(std::make_unique<MdnsSource>());
    sources.push_back(std::make_unique<NetbiosSource>());
    sources.push_back(std::make_unique<SsdpSource>());
    return sources;
}

QString DeviceIdentities::keyOf(const QString &mac)
{
    const std::optional<HardwareAddress> address = HardwareAddress::parse(mac);
    // Two spellings of an address that HardwareAddress parses alike share one key; an unparsable
    // address gives an empty key.
    return address ? address->toString() : QString();
}

DeviceIdentity DeviceIdentities::initial(const Device &device, const QString &localIp,
                                         const std::optional<QString> &gatewayIp)
{
    DeviceIdentity identity;
    identity.ip = device.ip;
    identity.mac = device.mac;
    identity.role = IdentityRules::role(device.ip, localIp, gatewayIp);
    identity.maker = Maker::of(device.mac);
    return identity;
}

void DeviceIdentities::begin(const QString &localIp, const std::optional<QString> &gatewayIp,
                             const QList<Device> &devices)
{
    // Stopping the previous lookup and bumping the generation make owner-name reads and queued
    // finish signals from an earlier begin be ignored.
    stop();
    const int generation = ++m_generation;
    m_identities.clear();
    m_indexOfIp.clear();
    m_written.clear();
    m_stored = false;

    LookupRequest request;
    request.localAddress = QHostAddress(localIp.trimmed());
    const quint32 network = request.localAddress.toIPv4Address() & 0xFFFFFF00u;
    for (const Device &device : devices) {
        if (device.ip.isEmpty() || m_indexOfIp.contains(device.ip))
            continue;
        DeviceIdentity identity = initial(device, localIp, gatewayIp);
        identity.ownerName = m_ownerNames.value(keyOf(device.mac));
        m_indexOfIp.insert(device.ip, m_identities.size());
        m_identities.append(identity);
        // Only addresses of the PC's own /24 are ever asked about.
        const QHostAddress address(device.ip);
        if (address.protocol() == QAbstractSocket::IPv4Protocol && network != 0 &&
            (address.toIPv4Address() & 0xFFFFFF00u) == network)
            request.targets.append(address);
    }
    // Not awaited: the owner names arrive later and are applied only if no newer begin has started
    // by then.
    loadOwnerNames(generation);

    // With nothing to ask, lookupFinished is still emitted, but from the event loop, so it follows
    // begin's return just as in the normal path.
    if (request.targets.isEmpty() || m_sources.empty()) {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                emit lookupFinished();
        });
        return;
    }
    // The sources end a little before the budget on their own; the deadline makes sure of it.
    request.window = m_budget - std::min(m_budget / 12, std::chrono::milliseconds(100));
    // For the window above, a 3000 ms budget gives 3000 - min(250, 100) = 2900 ms, and a 600 ms
    // budget gives 600 - 50 = 550 ms. m_running counts the sources that have yet to report
    // finished.
    m_looking = true;
    m_running = int(m_sources.size());
    m_deadline.start(m_budget);
    for (const std::unique_ptr<NameSource> &source : m_sources)
        source->start(request);
}

void DeviceIdentities::stop()
{
    m_deadline.stop();
    m_running = 0;
    m_looking = false;
    for (const std::unique_ptr<NameSource> &source : m_sources)
        source->stop();
}

void DeviceIdentities::sourceFinished()
{
    if (!m_looking)
        return;
    // Once the last running source reports, the lookup finishes without waiting for the deadline.
    if (--m_running <= 0)
        finish();
}

void DeviceIdentities::finish()
{
    // This guard stops the deadline and the last source from both emitting lookupFinished.
    if (!m_looking)
        return;
    stop();
    emit lookupFinished();
}

void DeviceIdentities::merge(const QString &ip, const DeviceFacts &facts)
{
    if (!m_looking)
        return;
    // The address is normalised through QHostAddress before the lookup; facts for an address not
    // in this scan are dropped.
    const auto index = m_indexOfIp.constFind(QHostAddress(ip).toString());
    if (index == m_indexOfIp.cend())
        return;
    DeviceIdentity &identity = m_identities[index.value()];
    const DeviceFacts before = identity.facts;
    mergeFacts(identity.facts, facts);
    // Facts that change nothing cause no write and no identityChanged.
    if (identity.facts == before)
        return;
    persist(identity);
    emit identityChanged(identity);
}

std::optional<DeviceIdentity> DeviceIdentities::identityOf(const QString &ip) const
{
    const auto index = m_indexOfIp.constFind(ip);
    if (index == m_indexOfIp.cend())
        return std::nullopt;
    return m_identities[index.value()];
}

QList<DeviceIdentity> DeviceIdentities::identities() const
{
    return m_identities;
}

// The given name is written unless the identity's facts yield a network name. The written values
// are remembered so that persist can later tell whether anything changed, and kind is left out of
// the row when it is empty.
QVariantMap DeviceIdentities::deviceRow(const QString &ip, const QString &name)
{
    Written written{name, {}, {}};
    QString mac;
    if (const std::optional<DeviceIdentity> identity = identityOf(ip)) {
        mac = identity->mac;
        const QString learned = IdentityRules::networkName(identity->facts);
        if (!learned.isEmpty())
            written.hostname = learned;
        written.manufacturer = manufacturerOf(*identity);
        written.kind = IdentityRules::kindKey(IdentityRules::kind(*identity));
    }
    m_written.insert(ip, written);
    QVariantMap row{{QStringLiteral("ip_address"), ip},
                    {QStringLiteral("mac_address"), mac},
                    {QStringLiteral("hostname"), written.hostname},
                    {QStringLiteral("manufacturer"), written.manufacturer}};
    if (!written.kind.isEmpty())
        row.insert(QStringLiteral("kind"), written.kind);
    return row;
}

void DeviceIdentities::devicesStored()
{
    // From here on persist may write, and each identity is checked once now for changes made since
    // its row was built.
    m_stored = true;
    for (const DeviceIdentity &identity : std::as_const(m_identities))
        persist(identity);
}

void DeviceIdentities::persist(const DeviceIdentity &identity)
{
    // Before devicesStored, changes are kept only in memory; devicesStored then checks them all.
    if (!m_stored)
        return;
    const auto written = m_written.constFind(identity.ip);
    if (written == m_written.cend())
        return; // not stored by this scan
    const Written now{IdentityRules::storedHostname(identity), manufacturerOf(identity),
                      IdentityRules::kindKey(IdentityRules::kind(identity))};
    // Only a change in hostname, manufacturer or kind leads to a write, and the new values become
    // the baseline for the next comparison.
    if (written.value() == now)
        return;
    m_written.insert(identity.ip, now);
    storeIdentity(m_devicesDao, identity.ip, identity.mac, now.hostname, now.manufacturer, now.kind);
}

QString DeviceIdentities::ownerNameOf(const QString &mac) const
{
    return m_ownerNames.value(keyOf(mac));
}

QCoro::Task<> DeviceIdentities::readOwnerNames()
{
    co_await loadOwnerNames(m_generation);
}

QCoro::Task<> DeviceIdentities::loadOwnerNames(int generation)
{
    // The object may be destroyed while the read is pending, which the QPointer shows; the
    // generation shows whether a newer begin has replaced this one.
    const QPointer<DeviceIdentities> self(this);
    try {
        QMap<QString, QString> names = co_await m_devicesDao->ownerNames();
        if (!self || generation != m_generation)
            co_return;
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            applyOwnerName(it.key(), it.value());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Owner names not read: ") + currentFailureText();
    }
}

void DeviceIdentities::applyOwnerName(const QString &mac, const QString &name)
{
    const QString key = keyOf(mac);
    if (key.isEmpty())
        return;
    // An empty name removes the owner name; identities that already hold the same name emit
    // nothing.
    if (name.isEmpty())
        m_ownerNames.remove(key);
    else
        m_ownerNames.insert(key, name);
    for (DeviceIdentity &identity : m_identities) {
        if (keyOf(identity.mac) != key || identity.ownerName == name)
            continue;
        identity.ownerName = name;
        emit identityChanged(identity);
    }
}

QCoro::Task<> DeviceIdentities::setOwnerName(QString mac, QString name)
{
    const QString key = keyOf(mac);
    // Without a parseable hardware address there is no key to store the name under, so the task
    // fails.
    if (key.isEmpty())
        throw std::invalid_argument("a device without a hardware address cannot be given a name");
    const QString cleaned = NameText::clean(name);
    // A name that is empty after cleaning removes the stored one instead.
    if (cleaned.isEmpty()) {
        co_await removeOwnerName(key);
        co_return;
    }
    const QPointer<DeviceIdentities> self(this);
    co_await m_devicesDao->setOwnerName(key, cleaned);
    // The name is applied in memory only after the DAO call returns, and only if this object still
    // exists.
    if (self)
        applyOwnerName(key, cleaned);
}

QCoro::Task<> DeviceIdentities::removeOwnerName(QString mac)
{
    const QString key = keyOf(mac);
    if (key.isEmpty())
        co_return;
    const QPointer<DeviceIdentities> self(this);
    co_await m_devicesDao->removeOwnerName(key);
    if (self)
        applyOwnerName(key, QString());
}
