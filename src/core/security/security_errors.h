#pragma once

#include <stdexcept>
#include <string>

// The credential store gave no answer about an entry: it is locked (an unlock prompt was cancelled or
// could not be shown), it refused access, or there is no store to ask. Whoever gets this knows
// nothing about the entry, so must never replace it.
class CredentialStoreError : public std::runtime_error
{
public:
    enum class Reason {
        Locked,      // the keyring holding the entry is locked
        Denied,      // the store or the person refused access
        Unavailable, // the platform has no credential store the program can use
        Failed,      // anything else the store reported (no Secret Service on the bus, no bus)
    };

    CredentialStoreError(Reason reason, const std::string &message)
        : std::runtime_error(message), m_reason(reason)
    {
    }

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// A value could not be encrypted or decrypted (bad format, wrong key, damaged text).
class EncryptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
