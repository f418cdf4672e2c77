/*
 * Checks the tonal palette math, the app's light and dark colour schemes, applying a scheme to the
 * running application, and UI language resolution. Palettes are built from a seed colour, and each
 * tone is checked to have that lightness while keeping the seed's hue. Schemes come from
 * AppTheme::appScheme, and Theme::apply pushes one into the application palette and style sheet,
 * which is global state. Language resolution is tested as a pure function of the saved choice and
 * the system locale.
 */
#include "app/app_theme.h"
#include "app/language_resolution.h"
#include "shared/styles/color_scheme.h"
#include "shared/styles/theme.h"
#include "shared/styles/tonal_palette.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

class TestTheme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareUiTest(); }

    void tonesHaveTheirLightness_data()
    {
        QTest::addColumn<QRgb>("seed");
        QTest::newRow("light seed") << AppTheme::kLightSeed;
        QTest::newRow("dark seed") << AppTheme::kDarkSeed;
        // Grey has no chroma, so the hue check inside the loop is skipped for it.
        QTest::newRow("grey") << QRgb(0xFF808080);
    }
    void tonesHaveTheirLightness()
    {
        QFETCH(QRgb, seed);
        const TonalPalette palette = TonalPalette::fromColor(QColor(seed));
        double seedHue = 0, seedChroma = 0;
        TonalPalette::hueChromaOf(QColor(seed), seedHue, seedChroma);
        // Tones 0 and 100 are left out here and checked exactly against black and white below.
        for (int tone : {10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 99}) {
            const QColor c = palette.tone(tone);
            // 8-bit rounding moves L* by well under one unit.
            QVERIFY2(std::abs(TonalPalette::toneOf(c) - tone) < 1.0, qPrintable(QString::number(tone)));
            double hue = 0, chroma = 0;
            TonalPalette::hueChromaOf(c, hue, chroma);
            // Hue means little at chroma near zero, so the comparison runs only when both colours
            // carry some colour.
            if (chroma > 0.03 && seedChroma > 0.03) {
                // std::remainder wraps the difference into the range -180 to 180, so hues 359 and
                // 1 differ by 2, not 358.
                const double diff = std::abs(std::remainder(hue - seedHue, 360.0));
                QVERIFY2(diff < 4.0,
                         qPrintable(QStringLiteral("tone %1 hue %2 vs %3").arg(tone).arg(hue).arg(seedHue)));
            }
        }
        QCOMPARE(palette.tone(0), QColor(Qt::black));
        QCOMPARE(palette.tone(100), QColor(Qt::white));
    }

    void schemesFollowBrightness()
    {
        const ColorScheme light = AppTheme::appScheme(Brightness::Light);
        const ColorScheme dark = AppTheme::appScheme(Brightness::Dark);
        QVERIFY(!light.isDark());
        QVERIFY(dark.isDark());
        // The light surface sits near tone 100 and the dark one near 0, while primary is tone 40
        // in light and tone 80 in dark.
        QVERIFY(TonalPalette::toneOf(light.surface) > 97);
        QVERIFY(TonalPalette::toneOf(dark.surface) < 12);
        QVERIFY(std::abs(TonalPalette::toneOf(light.primary) - 40) < 1);
        QVERIFY(std::abs(TonalPalette::toneOf(dark.primary) - 80) < 1);
        // Text on the primary colour stays readable: tones 40 apart.
        QVERIFY(TonalPalette::toneOf(light.onPrimary) - TonalPalette::toneOf(light.primary) > 55);
        // The dark scheme reverses the order: its primary is lighter than the text drawn on it.
        QVERIFY(TonalPalette::toneOf(dark.primary) - TonalPalette::toneOf(dark.onPrimary) > 55);
        // The light theme is blue, the dark one violet: their primaries differ in hue.
        double lightHue = 0, darkHue = 0, c = 0;
        TonalPalette::hueChromaOf(light.primary, lightHue, c);
        TonalPalette::hueChromaOf(dark.primary, darkHue, c);
        // A plain difference without wrap-around, so it relies on the two hues not straddling 0.
        QVERIFY(std::abs(lightHue - darkHue) > 10);
    }

    void applyUsesThePaletteAndStyleSheet()
    {
        const ColorScheme dark = AppTheme::appScheme(Brightness::Dark);
        // Changes global application state; the light scheme is applied again at the end so later
        // tests start from it.
        Theme::apply(dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), dark.surface);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), dark.primary);
        // The style sheet must embed the primary colour by its hex name.
        QVERIFY(qApp->styleSheet().contains(dark.primary.name()));
        QVERIFY(Theme::isDark());
        Theme::apply(AppTheme::appScheme(Brightness::Light));
        QVERIFY(!Theme::isDark());
    }

    void languageResolution_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        // An unsupported system language falls back to pt.
        QTest::newRow("system French, nothing saved") << QString() << "fr_FR"
                                                      << "pt";
        QTest::newRow("system en_GB") << QString() << "en_GB"
                                      << "en";
        QTest::newRow("system pt_BR") << QString() << "pt_BR"
                                      << "pt";
        QTest::newRow("system es_MX") << QString() << "es_MX"
                                      << "es";
        QTest::newRow("saved wins over system") << "es"
                                                << "en_US"
                                                << "es";
        // The country part of a saved code is dropped, leaving the language.
        QTest::newRow("saved with country") << "en_US"
                                            << "pt_BR"
                                            << "en";
        // An unsupported saved choice gives pt rather than falling through to the system language.
        QTest::newRow("saved unknown") << "de"
                                       << "en_US"
                                       << "pt";
        QTest::newRow("system C") << QString() << "C"
                                  << "pt";
        // A region after a dash is dropped as well, leaving es.
        QTest::newRow("system with script") << QString() << "es-419"
                                            << "es";
        QTest::newRow("deprecated code, unsupported") << "iw"
                                                      << "en_US"
                                                      << "pt";
    }
    void languageResolution()
    {
        QFETCH(QString, saved);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        // An empty saved value in the data stands for no saved choice and is passed as
        // std::nullopt.
        const std::optional<QString> wanted = saved.isEmpty() ? std::nullopt : std::optional<QString>(saved);
        QCOMPARE(LanguageResolution::resolve(wanted, system), expected);
    }
};

// Creates a full QApplication, which Theme::apply needs because it sets the application palette
// and style sheet.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
