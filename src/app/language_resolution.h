#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which of the program's languages to show: the wanted language (the saved one, or the system's
// when none is saved) if the program has it, otherwise Portuguese. Only language codes count, and
// deprecated codes are compared in their current form.
namespace LanguageResolution {

QStringList supportedLanguages();
QString resolve(const std::optional<QString> &savedLanguage, const QString &systemLanguage);

} // namespace LanguageResolution
