#pragma once

#include <stdexcept>

// The credential store could not be reached, read or written (locked, absent, refused).
class CredentialStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value could not be encrypted or decrypted (bad format, wrong key, damaged text).
class EncryptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
