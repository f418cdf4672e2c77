#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The names people give their devices, kept by hardware address: what the device list renames
// through.
class OwnerNames
{
public:
    virtual ~OwnerNames() = default;
    // Empty when the device has none.
    virtual QString ownerNameOf(const QString &mac) const = 0;
    // A name that is empty once cleaned removes it. Throws when it cannot be stored.
    virtual QCoro::Task<> setOwnerName(QString mac, QString name) = 0;
    // Reads the names kept, so that ownerNameOf() knows them before any scan. Never throws.
    virtual QCoro::Task<> readOwnerNames() { co_return; }
};
