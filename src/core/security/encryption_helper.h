#pragma once

#include "core/security/security_errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

class SecureStorage;

// AES-256-CBC with PKCS#7 padding under one 32-byte key that lives only in the credential store
// (entry "encryption_master_key", Base64). Every value gets a fresh 16-byte random vector; the stored
// form is Base64(vector + ciphertext). The key is created on first need and cached for the process.
class EncryptionHelper
{
public:
    static inline const QString keyEntryName = QStringLiteral("encryption_master_key");

    explicit EncryptionHelper(std::unique_ptr<SecureStorage> storage);
    ~EncryptionHelper();

    // Reads the stored key, if there is one, without ever creating one: tells at start-up whether
    // the store answers. Throws CredentialStoreError when it does not (the failure is then
    // remembered for decryptText), EncryptionError when the stored entry is not a key of ours.
    QCoro::Task<void> loadStoredKey();

    // Throws CredentialStoreError when the key cannot be read or stored; asks the store again even
    // after an earlier failure.
    QCoro::Task<QString> encryptText(QString text);
    // Throws EncryptionError for text that is not a value of ours (or was made with another key) and
    // CredentialStoreError when the key cannot be obtained; once the store has failed to answer, it
    // is not asked again for reading. Text shorter than a vector and one block fails before the key
    // is touched.
    QCoro::Task<QString> decryptText(QString text);

private:
    QCoro::Task<QByteArray> obtainKey(bool askAgain);
    QCoro::Task<QByteArray> loadOrCreateKey();

    std::unique_ptr<SecureStorage> m_storage;
    QByteArray m_key;
    // The store's last failure to give the key, until it gives it.
    std::optional<CredentialStoreError> m_storeFailure;
    // While the key is being read or created, later callers wait for that one request instead of
    // creating a second key (which would make values written under the first unreadable).
    std::optional<QFuture<QByteArray>> m_keyRequest;
};
