#pragma once

#include <QString>

// What went wrong with the stored settings during this run, as the person must hear it once per
// start. Higher values matter more; only the most important one is kept.
enum class PreferencesProblem {
    None,
    // A setting could not be written (the preferences store failed, e.g. a full disk).
    NotSaved,
    // Stored settings could not be decrypted with the key in the credential store (the key was
    // replaced or deleted, or the values are damaged): defaults are in use.
    Unreadable,
    // The credential store gave no key (none running, locked, refused): settings read as their
    // defaults and none can be saved until it is available and unlocked.
    KeyringUnavailable,
};

struct PreferencesStatus
{
    PreferencesProblem problem = PreferencesProblem::None;
    // The failure's own text, for the technical details.
    QString detail;
};
