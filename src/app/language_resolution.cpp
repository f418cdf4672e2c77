/*
 * Picks one of the three supported codes; the first listed, "pt", is the fallback.
 */
#include "language_resolution.h"

#include "core/i18n/locale_manager.h"

namespace LanguageResolution {

QStringList supportedLanguages()
{
    return {QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("es")};
}

QString resolve(const std::optional<QString> &savedLanguage, const QString &systemLanguage)
{
    QString code = savedLanguage.value_or(systemLanguage);
    // Hyphens become underscores before the lookup, so "pt-BR" is read like "pt_BR"; only the
    // language part is compared, with both sides in canonical form.
    const Language wanted = LocaleManager::language(code.replace(QLatin1Char('-'), QLatin1Char('_')));
    const QString wantedCode = LocaleManager::canonicalLanguageCode(wanted.languageCode.toLower());
    for (const QString &supported : supportedLanguages()) {
        if (LocaleManager::canonicalLanguageCode(supported) == wantedCode)
            return supported;
    }
    return supportedLanguages().first();
}

} // namespace LanguageResolution
