#include "core/security/encryption_helper.h"

#include "core/security/secure_storage.h"
#include "core/security/security_errors.h"

#include <QCoroFuture>
#include <QPromise>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int keySize = 32;
constexpr int ivSize = 16;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw EncryptionError("the secure random source failed");
    return bytes;
}

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// One AES-256-CBC pass with PKCS#7 padding; throws EncryptionError on any failure (for decryption:
// a wrong key or damaged text shows up as bad padding).
QByteArray aes(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        throw EncryptionError("the cipher could not be set up");
    QByteArray output(input.size() + ivSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out, &written,
                         reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        throw EncryptionError(encrypt
                                  ? "the value could not be encrypted"
                                  : "the value could not be decrypted (damaged, or made with another key)");
    output.resize(written + last);
    return output;
}

QByteArray decodeBase64(const QString &text, const char *what)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EncryptionError(what);
    return decoded.decoded;
}

} // namespace

EncryptionHelper::EncryptionHelper(std::unique_ptr<SecureStorage> storage) : m_storage(std::move(storage)) {}

EncryptionHelper::~EncryptionHelper() = default;

QCoro::Task<void> EncryptionHelper::loadStoredKey()
{
    if (!m_key.isEmpty())
        co_return;
    try {
        const std::optional<QString> stored = co_await m_storage->read(keyEntryName);
        if (stored)
            m_key = decodeKey(*stored);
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
    const QByteArray iv = randomBytes(ivSize);
    const QByteArray cipherText = aes(true, key, iv, text.toUtf8());
    co_return QString::fromLatin1((iv + cipherText).toBase64());
}

QCoro::Task<QString> EncryptionHelper::decryptText(QString text)
{
    const QByteArray bytes = decodeBase64(text, "Ciphertext inválido: Base64.");
    if (bytes.size() < ivSize + 1)
        throw EncryptionError("Ciphertext inválido: tamanho insuficiente.");
    const QByteArray key = co_await obtainKey(false);
    const QByteArray plain = aes(false, key, bytes.left(ivSize), bytes.mid(ivSize));
    const QString decoded = QString::fromUtf8(plain);
    if (decoded.toUtf8() != plain)
        throw EncryptionError("the decrypted value is not UTF-8 text");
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
        const QByteArray key = randomBytes(keySize);
        const QString encoded = QString::fromLatin1(key.toBase64());
        co_await m_storage->write(keyEntryName, encoded);
        co_return key;
    }
    const QByteArray key = decodeKey(*stored);
    co_return key;
}

QByteArray EncryptionHelper::decodeKey(const QString &stored)
{
    const QByteArray key = decodeBase64(stored, "the stored encryption key is not valid Base64");
    if (key.size() != keySize)
        throw EncryptionError("the stored encryption key has the wrong length");
    return key;
}
