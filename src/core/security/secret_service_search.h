#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Asks the desktop's Secret Service (org.freedesktop.secrets on the session bus) whether an entry
// that QtKeychain stored sits in a locked keyring. QtKeychain (through libsecret) reports such an
// entry as "not found" when the unlock prompt is cancelled or cannot be shown; this tells the two
// apart without unlocking anything or showing a prompt.
class SecretServiceSearch
{
public:
    // True when a locked keyring holds an entry for `service` and `key`. False when none does, or when
    // no Secret Service runs (another backend answered, whose "not found" is true). Throws
    // CredentialStoreError when a running Secret Service cannot answer.
    static QCoro::Task<bool> lockedEntryExists(QString service, QString key);
};
