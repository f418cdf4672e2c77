#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The per-user secure credential store, as the encryption helper needs it. Failures of the store
// itself throw CredentialStoreError; an entry that does not exist is not a failure.
class SecureStorage
{
public:
    virtual ~SecureStorage() = default;

    // The stored text, or nothing when there is no such entry.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    // Stores the text, replacing any earlier one.
    virtual QCoro::Task<void> write(QString name, QString text) = 0;
};
