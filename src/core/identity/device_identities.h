#pragma once

#include "core/identity/device_identity.h"
#include "core/identity/name_source.h"
#include "core/monitoring/owner_names.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class DevicesDao;

// What is known about each device of the last scan (its maker, the names and services the network
// gives, its owner's name) and how it changes: a scan hands over the devices it found, the name
// sources then ask the network all at once, and every fact that arrives updates one device and is
// announced with identityChanged(). The host name and maker learned are written into the `devices`
// table, the owner names into their own. Lives on the UI thread; nothing here blocks it.
class DeviceIdentities : public QObject, public OwnerNames
{
    Q_OBJECT

public:
    using Sources = std::vector<std::unique_ptr<NameSource>>;
    // All sources are stopped this long after they started, whatever they still wait for.
    static constexpr std::chrono::milliseconds defaultBudget{1800};

    DeviceIdentities(std::shared_ptr<DevicesDao> devicesDao, Sources sources, QObject *parent = nullptr);
    ~DeviceIdentities() override;

    // Reverse DNS, multicast DNS, NetBIOS and SSDP/UPnP on the network the PC is on.
    static Sources networkSources();

    void setBudget(std::chrono::milliseconds budget) { m_budget = budget; }

    struct Device
    {
        QString ip;
        QString mac; // may be empty
    };
    // What is known of a device before anything is asked: its role and its maker.
    static DeviceIdentity initial(const Device &device, const QString &localIp,
                                  const std::optional<QString> &gatewayIp);

    // Forgets the last scan's devices, takes these (maker and role at once, owner names as soon as
    // they are read) and starts every source; returns at once. `localIp` is the PC's address.
    void begin(const QString &localIp, const std::optional<QString> &gatewayIp, const QList<Device> &devices);
    // Stops the sources; what is known stays.
    void stop();
    bool isLooking() const { return m_looking; }

    std::optional<DeviceIdentity> identityOf(const QString &ip) const;
    QList<DeviceIdentity> identities() const;

    // The `devices` row for this device as the scan stores it now (ip_address, mac_address, hostname,
    // manufacturer, kind). What changes after it was built is written once devicesStored() is called.
    QVariantMap deviceRow(const QString &ip, const QString &name);
    // The scan has stored every row: from now on what changes is written at once.
    void devicesStored();

    // The name people gave the device with this hardware address; empty when none.
    QString ownerNameOf(const QString &mac) const override;
    // Gives the device with this hardware address a name of its owner's (cleaned; a name that is
    // empty once cleaned removes it), shown first from then on. Throws when it cannot be stored, and
    // then nothing changes.
    QCoro::Task<> setOwnerName(QString mac, QString name) override;
    QCoro::Task<> readOwnerNames() override;
    QCoro::Task<> removeOwnerName(QString mac);

signals:
    // Something about this device changed: a fact arrived, or its owner's name.
    void identityChanged(const DeviceIdentity &identity);
    // Every source has ended (or the budget ran out): no more facts until the next begin().
    void lookupFinished();

private:
    void merge(const QString &ip, const DeviceFacts &facts);
    void sourceFinished();
    void finish();
    QCoro::Task<> loadOwnerNames(int generation);
    void applyOwnerName(const QString &mac, const QString &name);
    void persist(const DeviceIdentity &identity);
    static QString keyOf(const QString &mac);

    std::shared_ptr<DevicesDao> m_devicesDao;
    Sources m_sources;
    std::chrono::milliseconds m_budget = defaultBudget;
    QTimer m_deadline;
    int m_generation = 0;
    int m_running = 0;
    bool m_looking = false;
    bool m_stored = false;
    QList<DeviceIdentity> m_identities; // in the scan's order
    QHash<QString, qsizetype> m_indexOfIp;
    // What the devices table holds for each address, as far as this scan wrote it.
    struct Written
    {
        QString hostname;
        QString manufacturer;
        QString kind; // IdentityRules::kindKey
        bool operator==(const Written &other) const = default;
    };
    QHash<QString, Written> m_written;
    QMap<QString, QString> m_ownerNames; // by hardware address
};
