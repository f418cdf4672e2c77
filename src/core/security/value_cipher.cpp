/*
 * Wraps OpenSSL for value encryption. encrypt() joins a fresh random vector to the AES output and
 * encodes the result in Base64. storedBytes() and decrypt() undo this in two steps, so a malformed
 * value fails before any key is needed. The shared aes() helper handles both directions. newKey()
 * and decodeKey() produce the 32-byte keys it expects, and every failure throws EncryptionError.
 */
#include "core/security/value_cipher.h"

#include "core/security/security_errors.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace ValueCipher {

namespace {

QByteArray randomBytes(int count)
{
    // The buffer is left uninitialized because RAND_bytes overwrites all of it; a failing random
    // source throws instead of returning the bytes.
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw EncryptionError("the secure random source failed");
    return bytes;
}

// Lets unique_ptr free the OpenSSL context on every exit from aes(), including each throw.
struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// One AES-256-CBC pass with PKCS#7 padding; throws EncryptionError on any failure (for decryption:
// a wrong key or damaged text shows up as bad padding).
QByteArray aes(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    // EVP reads exactly 32 key bytes and 16 vector bytes, so callers must pass buffers at least
    // that long.
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        throw EncryptionError("the cipher could not be set up");
    // Padding adds 1 to 16 bytes on encryption (ivSize equals the AES block size), so input plus
    // one block always fits. For example, 5 bytes grow to 16, and 16 bytes grow to 32. Decryption
    // never outputs more than its input.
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
    // Trimmed to what Update and Final actually wrote.
    output.resize(written + last);
    return output;
}

QByteArray decodeBase64(const QString &text, const char *what)
{
    // Any character outside the Base64 alphabet makes decoding fail rather than being skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EncryptionError(what);
    return decoded.decoded;
}

} // namespace

QByteArray storedBytes(const QString &text)
{
    QByteArray bytes = decodeBase64(text, "Ciphertext inválido: Base64.");
    // At least 17 bytes: the full 16-byte vector plus some ciphertext.
    if (bytes.size() < ivSize + 1)
        throw EncryptionError("Ciphertext inválido: tamanho insuficiente.");
    return bytes;
}

QString decrypt(const QByteArray &stored, const QByteArray &key)
{
    const QByteArray plain = aes(false, key, stored.left(ivSize), stored.mid(ivSize));
    const QString decoded = QString::fromUtf8(plain);
    // fromUtf8 replaces invalid sequences, so re-encoding differs from the decrypted bytes exactly
    // when they were not valid UTF-8.
    if (decoded.toUtf8() != plain)
        throw EncryptionError("the decrypted value is not UTF-8 text");
    return decoded;
}

QString encrypt(const QString &text, const QByteArray &key)
{
    const QByteArray iv = randomBytes(ivSize);
    const QByteArray cipherText = aes(true, key, iv, text.toUtf8());
    // For example, "abc" gives 16 vector bytes plus 16 cipher bytes, which Base64 turns into 44
    // characters.
    return QString::fromLatin1((iv + cipherText).toBase64());
}

QByteArray newKey()
{
    return randomBytes(keySize);
}

QByteArray decodeKey(const QString &stored)
{
    QByteArray key = decodeBase64(stored, "the stored encryption key is not valid Base64");
    // Base64 of 32 bytes is 44 characters; any other decoded length is rejected.
    if (key.size() != keySize)
        throw EncryptionError("the stored encryption key has the wrong length");
    return key;
}

} // namespace ValueCipher
