#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QTranslator;

// The texts of one language: the Portuguese file with the chosen language's file laid over it, so a
// text missing from a language shows in Portuguese, and a key missing everywhere shows as itself.
// Files are JSON objects; nested objects are groups, reached with dotted keys ("group.name").
// Loading also installs Qt's own translation of its standard controls (buttons, dialogs).
class TranslationCatalogue : public QObject
{
    Q_OBJECT

public:
    static inline const QString defaultBasePath = QStringLiteral(":/assets/i18n");
    static inline const QString fallbackLanguage = QStringLiteral("pt");
    static inline const QStringList languages = {QStringLiteral("pt"), QStringLiteral("en"),
                                                 QStringLiteral("es")};

    explicit TranslationCatalogue(QString basePath = defaultBasePath, QObject *parent = nullptr);
    ~TranslationCatalogue() override;

    // Any language code (country and script parts are ignored, deprecated codes mapped); a language
    // without a file of its own gets the Portuguese texts. A missing or unreadable file is logged.
    void load(const QString &code);
    QString languageCode() const { return m_language; }

    // The text at `key` with every {name} replaced by params["name"]; the key itself when no file has it.
    QString translate(const QString &key, const QVariantMap &params = {}) const;

signals:
    void loaded();

private:
    void readFile(const QString &language);
    void installQtTranslation(const QString &language);

    QString m_basePath;
    QString m_language;
    QHash<QString, QString> m_texts;
    std::unique_ptr<QTranslator> m_qtTranslator;
};
