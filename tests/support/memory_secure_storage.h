#pragma once

#include "core/security/secure_storage.h"

#include <QMap>

// A credential store held in memory, so start-up runs without a keyring.
class MemorySecureStorage : public SecureStorage
{
public:
    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        if (m_entries.contains(name))
            co_return m_entries.value(name);
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString name, QString text) override
    {
        m_entries.insert(name, text);
        co_return;
    }

private:
    QMap<QString, QString> m_entries;
};
