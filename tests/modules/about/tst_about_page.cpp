/*
 * Checks the About page. Its site link keeps the same Portuguese wording whichever catalogue
 * language is loaded, while the passage around it follows that language. Pressing Space on the
 * focused link hands the site's root page to a recording launcher, whether or not that launcher
 * fails. The passage's text colour follows the light or dark scheme applied before the page is
 * built. Each test builds its own launcher and page, and cleanup loads the Portuguese catalogue
 * again.
 */
#include "app/app_theme.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "modules/about/about_page.h"
#include "recording_launcher.h"
#include "shared/styles/theme.h"
#include "shared/widgets/passage_label.h"
#include "ui_test_support.h"

#include <QPushButton>
#include <QTest>

class TestAboutPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareUiTest(); }
    // Loads Portuguese once every test has run, since each language row leaves its own catalogue
    // loaded for whatever comes next.
    void cleanupTestCase() { I18n::catalogue().load(QStringLiteral("pt")); }

    void siteLinkStaysPortuguese_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("pt") << "pt"
                            << "Bem-vindo ao ";
        QTest::newRow("en") << "en"
                            << "Welcome to ";
        QTest::newRow("es") << "es"
                            << "Te damos la bienvenida a ";
    }
    void siteLinkStaysPortuguese()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        I18n::catalogue().load(language);
        RecordingLauncher launcher;
        AboutPage page(launcher);
        QCOMPARE(page.siteLink()->text(), QStringLiteral("Visite nosso site: lanorix.app"));
        // When the link has no accessible name, a screen reader falls back to its text, so either
        // way what is spoken must equal the visible text.
        QCOMPARE(page.siteLink()->accessibleName().isEmpty() ? page.siteLink()->text()
                                                             : page.siteLink()->accessibleName(),
                 page.siteLink()->text());
        // The text around it is in the chosen language.
        QVERIFY(page.findChild<PassageLabel *>()->text().contains(title.toHtmlEscaped()));
    }

    void siteLinkOpensTheRootPage_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("opened") << false;
        QTest::newRow("nothing takes it") << true;
    }
    void siteLinkOpensTheRootPage()
    {
        QFETCH(bool, fail);
        RecordingLauncher launcher;
        launcher.fail = fail;
        AboutPage page(launcher);
        // A failing launcher logs a debug message; declaring it keeps the test from reporting an
        // unexpected message. Both rows still expect the request recorded.
        if (fail)
            QTest::ignoreMessage(QtDebugMsg, "Could not launch https://lanorix.app/");
        page.siteLink()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.siteLink(), Qt::Key_Space);
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://lanorix.app/"))});
    }

    void textFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << false << QColor(0xFF09090B);
        QTest::newRow("dark") << true << QColor(0xFFFAFAFA);
    }
    void textFollowsTheTheme()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, text);
        // The scheme is applied before the page is constructed, and the passage's palette is read
        // straight after.
        Theme::apply(AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light));
        RecordingLauncher launcher;
        AboutPage page(launcher);
        QCOMPARE(page.findChild<PassageLabel *>()->palette().color(QPalette::WindowText), text);
    }
};

QTEST_MAIN(TestAboutPage)
#include "tst_about_page.moc"
