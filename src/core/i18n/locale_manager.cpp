/*
 * Parses and normalises language codes for the settings and the translation catalogue.
 */
#include "core/i18n/locale_manager.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

QString Language::toString() const
{
    return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode;
}

Language LocaleManager::language(const QString &code)
{
    if (code.isEmpty())
        return {QStringLiteral("pt"), QString()};
    const QStringList parts = code.split(QLatin1Char('_'));
    if (parts.size() == 1)
        return {code, QString()};
    return {parts.at(0), parts.at(1)};
}

QString LocaleManager::canonicalLanguageCode(const QString &code)
{
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    // Codes not in the table come back unchanged, so "en" stays "en" while "iw" becomes "he".
    return replaced.value(code, code);
}

QString LocaleManager::systemLanguageCode()
{
    const QStringList languages = QLocale::system().uiLanguages();
    // uiLanguages gives hyphenated codes such as "es-ES", which become "es_ES" to match the
    // underscore that LocaleManager::language splits on; the locale's name is the fallback when
    // the list is empty.
    QString code = languages.isEmpty() ? QLocale::system().name() : languages.first();
    return code.replace(QLatin1Char('-'), QLatin1Char('_'));
}
