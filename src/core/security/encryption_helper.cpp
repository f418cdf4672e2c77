#include "core/security/encryption_helper.h"

#include "core/security/secure_storage.h"
#include "core/security/security_errors.h"
#include "core/security/value_cipher.h"

#include <QCoroFuture>
#include <QPromise>

EncryptionHelper::EncryptionHelper(std::unique_ptr<SecureStorage> storage) : m_storage(std::move(storage)) {}

EncryptionHelper::~EncryptionHelper() = default;

QCoro::Task<void> EncryptionHelper::loadStoredKey()
{
    if (!m_key.isEmpty())
        co_return;
    try {
        const std::optional<QString> stored = co_await m_storage->read(keyEntryName);
        if (stored)
            m_key = ValueCipher::decodeKey(*stored);
        m_storeFailure.reset();
    } catch (const CredentialStoreError &error) {
        m_storeFailure = error;
        throw;
    }
}

QCoro::Task<QString> EncryptionHelper::encryptText(QString text)
{
    // Saving is something the person asked for: ask the store again, even after it failed before.
    const QByteArray key = co_await obtainKey(true);
    const QString stored = ValueCipher::encrypt(text, key);
    co_return stored;
}

QCoro::Task<QString> EncryptionHelper::decryptText(QString text)
{
    // Text that is not a value of ours fails before the key is touched.
    const QByteArray bytes = ValueCipher::storedBytes(text);
    const QByteArray key = co_await obtainKey(false);
    const QString decoded = ValueCipher::decrypt(bytes, key);
    co_return decoded;
}

QCoro::Task<QByteArray> EncryptionHelper::obtainKey(bool askAgain)
{
    // Copies only: QCoro moves from an lvalue handed to co_return.
    QByteArray key = m_key;
    if (!key.isEmpty())
        co_return key;
    // One unanswered store is enough for reading: every setting read at start-up would otherwise
    // bring up its own unlock prompt.
    if (!askAgain && m_storeFailure)
        throw CredentialStoreError(*m_storeFailure);
    if (m_keyRequest) {
        QFuture<QByteArray> pending = *m_keyRequest;
        key = co_await pending;
        co_return key;
    }

    auto promise = std::make_shared<QPromise<QByteArray>>();
    m_keyRequest = promise->future();
    promise->start();
    try {
        key = co_await loadOrCreateKey();
    } catch (const CredentialStoreError &error) {
        m_storeFailure = error;
        promise->setException(std::current_exception());
        promise->finish();
        m_keyRequest.reset();
        throw;
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        m_keyRequest.reset();
        throw;
    }
    m_key = key;
    m_storeFailure.reset();
    promise->addResult(key);
    promise->finish();
    m_keyRequest.reset();
    co_return key;
}

QCoro::Task<QByteArray> EncryptionHelper::loadOrCreateKey()
{
    // Only a store that answered "no such entry" gets a new key: a locked, refused or absent store
    // throws, and the entry it may hold is never replaced.
    const std::optional<QString> stored = co_await m_storage->read(keyEntryName);
    if (!stored) {
        const QByteArray key = ValueCipher::newKey();
        const QString encoded = QString::fromLatin1(key.toBase64());
        co_await m_storage->write(keyEntryName, encoded);
        co_return key;
    }
    const QByteArray key = ValueCipher::decodeKey(*stored);
    co_return key;
}
