// A stored encrypted setting, as it is read back from the preferences file.
#include "core/security/security_errors.h"
#include "core/security/value_cipher.h"
#include "fuzz_support.h"

namespace {

// The key the stored values among the fixtures were made with: the bytes 0 to 31.
QByteArray fixtureKey()
{
    QByteArray key(ValueCipher::keySize, Qt::Uninitialized);
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i);
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QByteArray key = fixtureKey();
    const QString text = Fuzz::text(data, size);
    // Only EncryptionError may come out of reading a value; anything else ends the run.
    try {
        ValueCipher::decrypt(ValueCipher::storedBytes(text), key);
    } catch (const EncryptionError &) {
    }
    try {
        Fuzz::check(ValueCipher::decodeKey(text).size() == ValueCipher::keySize, "a key has 32 bytes");
    } catch (const EncryptionError &) {
    }
    // And any text comes back as it was written.
    const QString stored = ValueCipher::encrypt(text, key);
    Fuzz::check(ValueCipher::decrypt(ValueCipher::storedBytes(stored), key) == text,
                "a value survives storage");
    return 0;
}
