#include "language_resolution.h"

namespace LanguageResolution {

QStringList supportedLanguages()
{
    return {QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("es")};
}

QString canonicalCode(const QString &languageCode)
{
    const QString code = languageCode.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    // QLocale knows the retired codes (iw, in, ji, ...) and names their languages by today's code.
    const QLocale::Language language = QLocale(code).language();
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return code;
    return QLocale::languageToCode(language);
}

QString resolve(const std::optional<QString> &savedLanguage, const QLocale &system)
{
    const QString wanted = canonicalCode(savedLanguage.value_or(system.name()));
    for (const QString &supported : supportedLanguages()) {
        if (canonicalCode(supported) == wanted)
            return supported;
    }
    return supportedLanguages().first();
}

} // namespace LanguageResolution
