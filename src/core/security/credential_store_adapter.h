#pragma once

#include "core/security/secure_storage.h"

// The operating system's credential store through QtKeychain (Secret Service on Linux, Credential
// Manager on Windows). Never falls back to storing anything in the clear: without a usable store,
// reads and writes throw CredentialStoreError. A read yields nothing only when the store answered
// that the entry does not exist; a locked keyring, a refused or cancelled request and a missing
// store all throw, so that nobody takes them for a first start and replaces the entry.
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
