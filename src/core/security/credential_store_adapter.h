#pragma once

#include "core/security/secure_storage.h"

// The operating system's credential store through QtKeychain (Secret Service on Linux, Credential
// Manager on Windows). Never falls back to storing anything in the clear: without a usable store,
// reads and writes throw CredentialStoreError.
class CredentialStoreAdapter : public SecureStorage
{
public:
    static inline const QString defaultService = QStringLiteral("lanorix");

    explicit CredentialStoreAdapter(QString service = defaultService);

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString text) override;

private:
    QString m_service;
};
