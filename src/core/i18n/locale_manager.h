#pragma once

#include <QString>

// A language as the settings keep it: a language code and, optionally, a country code.
struct Language
{
    QString languageCode;
    QString countryCode; // empty when there is none

    bool operator==(const Language &other) const = default;
    // "pt" or "pt_BR".
    QString toString() const;
};

class LocaleManager
{
public:
    // "" -> pt; "pt_BR" -> pt with country BR; "en" -> en (parts after the second are ignored).
    static Language language(const QString &code);
    // Maps a deprecated language code to its current form (iw -> he, in -> id, ...).
    static QString canonicalLanguageCode(const QString &code);
    // The user interface language of the system, as a code such as "es_ES".
    static QString systemLanguageCode();
};
