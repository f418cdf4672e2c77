/*
 * Shows stored devices as a table model, one row per device and one column per Column value, with
 * display, accessible, device-row, kind and sort roles. Names and kinds come from identityOf. It
 * combines the stored record with the latest scan and the owner's names, through callbacks set by
 * setLastScan and setOwnerName. Changing either callback repaints every cell without a reset.
 */
#include "core/monitoring/known_devices_model.h"

#include "core/i18n/i18n.h"
#include "core/identity/hardware_address.h"
#include "core/identity/identity_rules.h"
#include "core/identity/identity_texts.h"
#include "core/utils/date_helper.h"

#include <QHostAddress>

namespace {

QString seenText(const QString &timestamp)
{
    // A timestamp the formatter rejects is shown as stored rather than hidden.
    if (timestamp.isEmpty())
        return QStringLiteral("—");
    try {
        return DateHelper::formatDate(timestamp);
    } catch (const std::exception &) {
        return timestamp;
    }
}

// Dotted addresses sort by number (192.168.1.9 before 192.168.1.10); anything else after them.
QVariant addressKey(const QString &ip)
{
    bool ok = false;
    const quint32 value = QHostAddress(ip).toIPv4Address(&ok);
    return ok ? QVariant(qulonglong(value)) : QVariant(qulonglong(1) << 33);
}

} // namespace

KnownDevicesModel::KnownDevicesModel(QObject *parent) : QAbstractTableModel(parent) {}

void KnownDevicesModel::setDevices(QList<KnownDevice> devices)
{
    // A full reset, since the new list may differ in length and order.
    beginResetModel();
    m_devices = std::move(devices);
    endResetModel();
}

void KnownDevicesModel::setOwnerName(OwnerName ownerName)
{
    m_ownerName = std::move(ownerName);
    refreshIdentities();
}

void KnownDevicesModel::setLastScan(LastScan lastScan)
{
    m_lastScan = std::move(lastScan);
    refreshIdentities();
}

void KnownDevicesModel::refreshIdentities()
{
    // With no rows, index(-1, ...) would be invalid, so nothing is signalled.
    if (!m_devices.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_devices.size()) - 1, ColumnCount - 1));
}

DeviceIdentity KnownDevicesModel::identityOf(const KnownDevice &device) const
{
    DeviceIdentity identity;
    std::optional<DeviceIdentity> seen = m_lastScan ? m_lastScan(device.ip) : std::nullopt;
    // The scan's identity is used only when it matches the stored device's hardware address after
    // macKey. Otherwise the stored ip, mac, hostname and kind fill the identity, and the maker is
    // looked up from the mac.
    if (seen && macKey(seen->mac) == device.mac) {
        identity = std::move(*seen);
    } else {
        identity.ip = device.ip;
        identity.mac = device.mac;
        identity.maker = Maker::of(device.mac);
        identity.learnedName = device.hostname;
        identity.learnedKind = device.kind;
    }
    // An owner-given name is looked up only for devices that have a hardware address.
    if (m_ownerName && !device.mac.isEmpty())
        identity.ownerName = m_ownerName(device.mac);
    return identity;
}

QString KnownDevicesModel::text(const KnownDevice &device, Column column) const
{
    switch (column) {
    case Name:
        return IdentityTexts::displayName(identityOf(device));
    case Maker:
        return device.manufacturer.isEmpty() ? QStringLiteral("—") : device.manufacturer;
    case Address:
        return device.ip;
    case HardwareAddress:
        return device.mac.isEmpty() ? QStringLiteral("—") : device.mac;
    case FirstSeen:
        return seenText(device.firstSeen);
    case LastSeen:
        return seenText(device.lastSeen);
    case Online:
        return I18n::t(device.online ? QStringLiteral("devicesOnline") : QStringLiteral("devicesOffline"));
    case Known:
        return device.markedKnown ? I18n::t(QStringLiteral("devicesKnown")) : QStringLiteral("—");
    case ColumnCount:
        break;
    }
    return {};
}

int KnownDevicesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

int KnownDevicesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KnownDevicesModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from other models or outside the rows, so the row lookup below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const KnownDevice &device = m_devices[index.row()];
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(device, column);
    case DeviceRole:
        // Returns the row number rather than the device itself.
        return QVariant::fromValue(index.row());
    case KindRole:
        return int(IdentityRules::kind(identityOf(device)));
    case SortRole:
        switch (column) {
        case Name:
            // Lower-cased so names sort without regard to case. Timestamps below sort as their
            // stored strings, and flags sort as 0 or 1.
            return IdentityTexts::displayName(identityOf(device)).toLower();
        case Maker:
            return device.manufacturer.toLower();
        case Address:
            return addressKey(device.ip);
        case HardwareAddress:
            return device.mac;
        case FirstSeen:
            return device.firstSeen;
        case LastSeen:
            return device.lastSeen;
        case Online:
            return device.online ? 1 : 0;
        case Known:
            return device.markedKnown ? 1 : 0;
        case ColumnCount:
            break;
        }
        break;
    default:
        break;
    }
    return {};
}

QVariant KnownDevicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The key at position `section` names that column's header. Sections outside the columns get
    // no header.
    static const char *const keys[] = {"devicesName",      "devicesAddress", "devicesOnlineNow",
                                       "devicesKnown",     "devicesMaker",   "devicesMac",
                                       "devicesFirstSeen", "devicesLastSeen"};
    return section >= 0 && section < ColumnCount ? I18n::t(QString::fromLatin1(keys[section])) : QVariant();
}
