#include "core/monitoring/known_devices_model.h"

#include "core/i18n/i18n.h"
#include "core/utils/date_helper.h"

#include <QHostAddress>

namespace {

QString seenText(const QString &timestamp)
{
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
    beginResetModel();
    m_devices = std::move(devices);
    endResetModel();
}

void KnownDevicesModel::setOwnerName(OwnerName ownerName)
{
    m_ownerName = std::move(ownerName);
    if (!m_devices.isEmpty())
        emit dataChanged(index(0, Name), index(int(m_devices.size()) - 1, Name));
}

QString KnownDevicesModel::nameOf(const KnownDevice &device) const
{
    const QString owner = m_ownerName && !device.mac.isEmpty() ? m_ownerName(device.mac) : QString();
    return owner.isEmpty() ? device.hostname : owner;
}

QString KnownDevicesModel::text(const KnownDevice &device, Column column) const
{
    switch (column) {
    case Name: {
        const QString name = nameOf(device);
        return name.isEmpty() ? I18n::t(QStringLiteral("devicesUnnamed")) : name;
    }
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const KnownDevice &device = m_devices[index.row()];
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(device, column);
    case DeviceRole:
        return QVariant::fromValue(index.row());
    case SortRole:
        switch (column) {
        case Name:
            return nameOf(device).toLower();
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
    static const char *const keys[] = {"devicesName",      "devicesAddress", "devicesOnlineNow",
                                       "devicesKnown",     "devicesMaker",   "devicesMac",
                                       "devicesFirstSeen", "devicesLastSeen"};
    return section >= 0 && section < ColumnCount ? I18n::t(QString::fromLatin1(keys[section])) : QVariant();
}
