#pragma once

#include <QByteArray>
#include <QString>

// The stored form of an encrypted value: Base64 of a 16-byte vector followed by the AES-256-CBC
// ciphertext (PKCS#7 padding) under a 32-byte key. Nothing here reaches the credential store: the key
// comes from the caller. Failures throw EncryptionError.
namespace ValueCipher {

inline constexpr int keySize = 32;
inline constexpr int ivSize = 16;

// A stored value's bytes: Base64 of the vector and at least one byte more.
QByteArray storedBytes(const QString &text);
// The plain text of a stored value's bytes; fails for a wrong key, damaged bytes or text that is not UTF-8.
QString decrypt(const QByteArray &stored, const QByteArray &key);
// The stored form of the text, under a fresh random vector.
QString encrypt(const QString &text, const QByteArray &key);
// A fresh random key.
QByteArray newKey();
// The key as the credential store holds it: Base64 of exactly keySize bytes.
QByteArray decodeKey(const QString &stored);

} // namespace ValueCipher
