/*
 * Builds one language's flat key-to-text table from JSON files and installs Qt's matching
 * translator. load clears the table, reads the Portuguese file, lays the chosen language's file
 * over it when that language is supported, records the resulting language, swaps the Qt translator
 * and emits loaded. translate looks keys up in that table and fills in {name} placeholders.
 */
#include "core/i18n/translation_catalogue.h"

#include "core/i18n/locale_manager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Lays the texts of `group` over `texts`, group by group, under the dotted prefix.
void flatten(const QJsonObject &group, const QString &prefix, QHash<QString, QString> &texts)
{
    for (auto it = group.begin(); it != group.end(); ++it) {
        // For {"menu": {"open": "Abrir"}} the text lands under "menu.open". Values that are
        // neither objects nor strings, such as numbers or arrays, are skipped. A later file's
        // insert overwrites the same key, which is how the overlay works.
        const QString key = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
        if (it.value().isObject())
            flatten(it.value().toObject(), key, texts);
        else if (it.value().isString())
            texts.insert(key, it.value().toString());
    }
}

} // namespace

TranslationCatalogue::TranslationCatalogue(QString basePath, QObject *parent)
    : QObject(parent), m_basePath(std::move(basePath))
{
}

TranslationCatalogue::~TranslationCatalogue()
{
    // Takes the translator out of the application before the unique_ptr deletes it; without an
    // application there is nothing to take it out of.
    if (m_qtTranslator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

void TranslationCatalogue::load(const QString &code)
{
    // "iw_IL" gives "iw", then "he", which has no file of its own: only Portuguese is read, and
    // m_language becomes "pt".
    const QString language = LocaleManager::canonicalLanguageCode(LocaleManager::language(code).languageCode);
    m_texts.clear();
    readFile(fallbackLanguage);
    if (language != fallbackLanguage && languages.contains(language))
        readFile(language);
    m_language = languages.contains(language) ? language : fallbackLanguage;
    installQtTranslation(m_language);
    emit loaded();
}

void TranslationCatalogue::readFile(const QString &language)
{
    QFile file(QDir(m_basePath).filePath(language + QStringLiteral(".json")));
    // A file that cannot be opened or parsed leaves the table as it was, so a broken overlay file
    // leaves the Portuguese texts in place.
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote()
            << QStringLiteral("Translation load error: %1: %2").arg(file.fileName(), file.errorString());
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qDebug().noquote()
            << QStringLiteral("Translation load error: %1: %2").arg(file.fileName(), error.errorString());
        return;
    }
    flatten(document.object(), QString(), m_texts);
}

void TranslationCatalogue::installQtTranslation(const QString &language)
{
    if (!QCoreApplication::instance())
        return;
    // The previous translator is removed from the application before the unique_ptr replaces and
    // deletes it.
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    m_qtTranslator = std::make_unique<QTranslator>();
    // QLocale("pt") is Brazilian Portuguese, for which Qt ships its translation.
    if (m_qtTranslator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator.get());
    else
        m_qtTranslator.reset();
}

QString TranslationCatalogue::translate(const QString &key, const QVariantMap &params) const
{
    const auto found = m_texts.constFind(key);
    if (found == m_texts.constEnd())
        return key;
    QString text = *found;
    // Each parameter is replaced wherever it appears, and placeholders without a parameter stay as
    // written. For example, {"count", 5} turns "{count} found" into "5 found".
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toString());
    return text;
}
