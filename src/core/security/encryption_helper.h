#pragma once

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

    // Throws CredentialStoreError when the key cannot be read or stored.
    QCoro::Task<QString> encryptText(QString text);
    // Throws EncryptionError for text that is not a value of ours (or was made with another key) and
    // CredentialStoreError when the key cannot be obtained. Text shorter than a vector and one
    // block fails before the key is touched.
    QCoro::Task<QString> decryptText(QString text);

private:
    QCoro::Task<QByteArray> obtainKey();
    QCoro::Task<QByteArray> loadOrCreateKey();

    std::unique_ptr<SecureStorage> m_storage;
    QByteArray m_key;
    // While the key is being read or created, later callers wait for that one request instead of
    // creating a second key (which would make values written under the first unreadable).
    std::optional<QFuture<QByteArray>> m_keyRequest;
};
