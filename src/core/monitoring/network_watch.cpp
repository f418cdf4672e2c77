/*
 * Holds the last scan's changes for the device cards and alerts, and passes device-list changes on
 * to PresenceStore. A scan goes through two steps: recordScan stores it and keeps its changes in
 * m_recorded, then either publishRecordedScan makes them the last changes and emits, or
 * dropRecordedScan discards them along with the last ones. m_markedKnown holds the hardware
 * addresses marked as known since the last publish, so they stop counting as new before the next
 * scan.
 */
#include "core/monitoring/network_watch.h"

#include "core/i18n/i18n.h"
#include "core/utils/date_helper.h"

#include <QPointer>

#include <utility>

NetworkWatch::NetworkWatch(std::shared_ptr<PresenceStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
}

NetworkWatch::~NetworkWatch() = default;

QCoro::Task<> NetworkWatch::recordScan(std::optional<QString> gatewayIp, QList<QVariantMap> devices)
{
    const QPointer<NetworkWatch> self(this);
    // Cleared first, so a store that throws leaves nothing from an earlier recording to publish.
    m_recorded.reset();
    m_recordedAny = false;
    ScanChanges changes;
    // An empty sweep is not stored: it yields empty changes and, later, no devicesChanged.
    if (!devices.isEmpty()) {
        changes = co_await m_store->recordScan(devices, gatewayIp, DateHelper::timestampNow());
        if (!self)
            co_return;
    }
    m_recorded = changes;
    m_recordedAny = !devices.isEmpty();
}

void NetworkWatch::publishRecordedScan()
{
    // Publishing without a finished recordScan gives empty changes; marks made since the last scan
    // are dropped either way.
    m_lastChanges = std::exchange(m_recorded, std::nullopt).value_or(ScanChanges{});
    m_markedKnown.clear();
    emit scanCompared(m_lastChanges);
    // devicesChanged only when the recorded scan stored devices; std::exchange also resets the
    // flag for the next scan.
    if (std::exchange(m_recordedAny, false))
        emit devicesChanged();
}

void NetworkWatch::dropRecordedScan()
{
    m_recorded.reset();
    m_recordedAny = false;
    m_lastChanges = {};
    m_markedKnown.clear();
}

bool NetworkWatch::isNew(const QString &mac) const
{
    // An empty key, from a missing hardware address, never counts as new; the new devices'
    // addresses are compared with the normalized key.
    const QString key = macKey(mac);
    if (key.isEmpty() || m_markedKnown.contains(key))
        return false;
    for (const SeenDevice &device : m_lastChanges.newDevices) {
        if (device.mac == key)
            return true;
    }
    return false;
}

int NetworkWatch::newDeviceCount() const
{
    int count = 0;
    for (const SeenDevice &device : m_lastChanges.newDevices)
        count += m_markedKnown.contains(device.mac) ? 0 : 1;
    return count;
}

QStringList NetworkWatch::duplicateMacsOf(const QString &ip) const
{
    for (const DuplicateAddress &duplicate : m_lastChanges.duplicates) {
        if (duplicate.ip == ip)
            return duplicate.macs;
    }
    return {};
}

std::optional<GatewayChange> NetworkWatch::gatewayChangeOf(const QString &ip) const
{
    if (m_lastChanges.gatewayChange && m_lastChanges.gatewayChange->ip == ip)
        return m_lastChanges.gatewayChange;
    return std::nullopt;
}

QList<NetworkWatch::Mark> NetworkWatch::marksOf(const QString &ip, const QString &mac) const
{
    QList<Mark> marks;
    if (isNew(mac))
        marks << Mark{I18n::t(QStringLiteral("deviceNewMark")), false};
    // The device's own hardware address is removed, so only the others its address answered with
    // are shown, as a warning.
    QStringList others = duplicateMacsOf(ip);
    others.removeAll(macKey(mac));
    if (!others.isEmpty())
        marks << Mark{I18n::t(QStringLiteral("deviceDuplicateMark"),
                              {{QStringLiteral("macs"), others.join(QStringLiteral(", "))}}),
                      true};
    // The gateway mark goes only on the device whose normalized hardware address is the one the
    // gateway answers with now.
    if (const std::optional<GatewayChange> change = gatewayChangeOf(ip); change && change->now == macKey(mac))
        marks << Mark{
            I18n::t(QStringLiteral("deviceGatewayChangedMark"), {{QStringLiteral("before"), change->before}}),
            true};
    return marks;
}

QCoro::Task<QList<KnownDevice>> NetworkWatch::devices()
{
    co_return co_await m_store->devices();
}

QCoro::Task<> NetworkWatch::setMarkedKnown(KnownDevice device, bool known)
{
    const QPointer<NetworkWatch> self(this);
    co_await m_store->setMarkedKnown(device.rowIds, known);
    if (!self)
        co_return;
    // The stored rows change either way; a device without a hardware address gets no in-memory
    // mark.
    if (!device.mac.isEmpty()) {
        if (known)
            m_markedKnown.insert(device.mac);
        else
            m_markedKnown.remove(device.mac);
    }
    emit devicesChanged();
}

QCoro::Task<> NetworkWatch::forget(KnownDevice device)
{
    const QPointer<NetworkWatch> self(this);
    co_await m_store->forget(device.rowIds);
    if (!self)
        co_return;
    emit devicesChanged();
}
