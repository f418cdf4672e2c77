/*
 * Tests TranslationCatalogue against small fixture JSON files and then against the packaged ones.
 * Each load picks a language file, lays it over the Portuguese texts and emits loaded once.
 * translate looks keys up, including dotted keys into groups, and fills in {name} placeholders.
 * Loading also changes what QCoreApplication::translate returns for Qt's own contexts. The last
 * slots check how LocaleManager splits and canonicalises language codes.
 */
#include "core/i18n/locale_manager.h"
#include "core/i18n/translation_catalogue.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestTranslationCatalogue : public QObject
{
    Q_OBJECT

private:
    // Fixture directory built at compile time from LANORIX_TEST_FIXTURES; the catalogue under test
    // is pointed at it instead of the packaged resources.
    static QString fixtures() { return QStringLiteral(LANORIX_TEST_FIXTURES "/i18n"); }

private slots:
    // Test mode sends QStandardPaths to separate test locations, so nothing the catalogue writes
    // touches the user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void languageFileIsLaidOverPortuguese_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("en own text") << "en"
                                     << "en"
                                     << "greeting"
                                     << "Hello";
        // A key present only in the Portuguese file comes back in Portuguese, even though English
        // is the loaded language.
        QTest::newRow("en falls back") << "en"
                                       << "en"
                                       << "onlyInPortuguese"
                                       << "Só em português";
        // Dotted keys reach into a nested group, and the English group's entries replace
        // Portuguese ones key by key.
        QTest::newRow("en group merged") << "en"
                                         << "en"
                                         << "menu.open"
                                         << "Open";
        // A key missing from the English group falls back to the Portuguese entry inside the same
        // group.
        QTest::newRow("en group falls back") << "en"
                                             << "en"
                                             << "menu.close"
                                             << "Fechar";
        // The country part of the code is dropped before the file is chosen, so en_GB loads the en
        // file.
        QTest::newRow("country ignored") << "en_GB"
                                         << "en"
                                         << "greeting"
                                         << "Hello";
        QTest::newRow("pt") << "pt"
                            << "pt"
                            << "greeting"
                            << "Olá";
        // The es fixture cannot be read as a catalogue: the code still reports es, but every text
        // comes from Portuguese.
        QTest::newRow("es file broken") << "es"
                                        << "es"
                                        << "greeting"
                                        << "Olá";
        // With no file for the language, the catalogue switches to pt itself and reports pt as the
        // loaded code.
        QTest::newRow("no file: Portuguese") << "fr"
                                             << "pt"
                                             << "greeting"
                                             << "Olá";
        // An empty code is treated as Portuguese.
        QTest::newRow("empty code: Portuguese") << ""
                                                << "pt"
                                                << "menu.open"
                                                << "Abrir";
        // A key that names a group rather than a text returns the key itself, the same as an
        // unknown key.
        QTest::newRow("group is not a text") << "en"
                                             << "en"
                                             << "menu"
                                             << "menu";
        QTest::newRow("missing everywhere") << "en"
                                            << "en"
                                            << "noSuchKey"
                                            << "noSuchKey";
    }

    void languageFileIsLaidOverPortuguese()
    {
        QFETCH(QString, code);
        QFETCH(QString, loaded);
        QFETCH(QString, key);
        QFETCH(QString, text);
        TranslationCatalogue catalogue(fixtures());
        QSignalSpy spy(&catalogue, &TranslationCatalogue::loaded);
        catalogue.load(code);
        // Exactly one loaded signal per load call, whether the file was found, broken or missing.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(catalogue.languageCode(), loaded);
        QCOMPARE(catalogue.translate(key), text);
    }

    // The catalogue as packaged into the program's resources.
    void packagedFilesLoad()
    {
        // Built with no directory, the catalogue reads the files packaged into the program's
        // resources.
        TranslationCatalogue catalogue;
        QHash<QString, QString> yes;
        // Every listed language must load under its own code and translate "yes" to something
        // other than the bare key.
        for (const QString &language : TranslationCatalogue::languages) {
            catalogue.load(language);
            QCOMPARE(catalogue.languageCode(), language);
            yes.insert(language, catalogue.translate(QStringLiteral("yes")));
            QVERIFY(yes.value(language) != QLatin1String("yes"));
        }
        // English and Portuguese must differ, so English is not silently showing the Portuguese
        // fallback.
        QVERIFY(yes.value(QStringLiteral("en")) != yes.value(QStringLiteral("pt")));
    }

    void reloadingForgetsThePreviousLanguage()
    {
        TranslationCatalogue catalogue(fixtures());
        catalogue.load(QStringLiteral("en"));
        catalogue.load(QStringLiteral("pt"));
        // After a second load, no English text from the first load remains laid over the
        // Portuguese.
        QCOMPARE(catalogue.translate(QStringLiteral("greeting")), QStringLiteral("Olá"));
    }

    void placeholdersAreFilledIn()
    {
        TranslationCatalogue catalogue(fixtures());
        catalogue.load(QStringLiteral("pt"));
        // The count value is an int, so a non-string value is turned into text before it replaces
        // {count}.
        QCOMPARE(catalogue.translate(QStringLiteral("scanCompleted"), {{QStringLiteral("count"), 5}}),
                 QStringLiteral("5 dispositivos encontrados"));
        // The fixture text uses {down} twice, so "(95.5)" shows that every occurrence of a
        // placeholder is filled in, not just the first.
        QCOMPARE(catalogue.translate(QStringLiteral("speedDetails"),
                                     {{QStringLiteral("down"), QStringLiteral("95.5")},
                                      {QStringLiteral("up"), QStringLiteral("40.2")}}),
                 QStringLiteral("95.5 para baixo, 40.2 para cima (95.5)"));
        // A placeholder without a value stays visible rather than vanishing.
        QCOMPARE(catalogue.translate(QStringLiteral("scanCompleted")),
                 QStringLiteral("{count} dispositivos encontrados"));
        // An unknown key returns the key unchanged, and the values passed in are ignored.
        QCOMPARE(catalogue.translate(QStringLiteral("noSuchKey"), {{QStringLiteral("count"), 1}}),
                 QStringLiteral("noSuchKey"));
    }

    // Qt's own buttons and dialogs follow the chosen language.
    void standardControlsAreTranslated()
    {
        TranslationCatalogue catalogue(fixtures());
        catalogue.load(QStringLiteral("es"));
        // After loading es, Qt's own strings from the QPlatformTheme context come back in Spanish.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        catalogue.load(QStringLiteral("en"));
        // Loading en afterwards must drop the Spanish Qt translations, so the source text comes
        // back.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        catalogue.load(QStringLiteral("pt"));
        // Portuguese installs Qt's translations too, even though it is the catalogue's own base
        // language.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Fechar"));
    }

    void languageCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        // An empty code yields Portuguese as the language and an empty country.
        QTest::newRow("empty") << ""
                               << "pt"
                               << "";
        QTest::newRow("language") << "en"
                                  << "en"
                                  << "";
        QTest::newRow("with country") << "pt_BR"
                                      << "pt"
                                      << "BR";
        // Only the first two underscore-separated parts are used: the second part goes into
        // country whatever it is, and the rest is dropped.
        QTest::newRow("more parts") << "sr_Latn_RS"
                                    << "sr"
                                    << "Latn";
    }

    void languageCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, country);
        // Language compares by its language and country fields together.
        QCOMPARE(LocaleManager::language(code), (Language{language, country}));
    }

    void deprecatedCodesAreMapped()
    {
        // The deprecated code iw maps to he, while a code that is already current, such as es, is
        // returned unchanged.
        QCOMPARE(LocaleManager::canonicalLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
        QCOMPARE(LocaleManager::canonicalLanguageCode(QStringLiteral("es")), QStringLiteral("es"));
    }
};

QTEST_GUILESS_MAIN(TestTranslationCatalogue)
#include "tst_translation_catalogue.moc"
