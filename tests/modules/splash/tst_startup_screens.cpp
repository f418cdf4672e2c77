// The start-up screens' fixed themes: the splash is always light, the error screen follows the system.
#include "app/app_theme.h"
#include "modules/splash/bootstrap_error_page.h"
#include "modules/splash/splash_page.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

class TestStartupScreens : public QObject
{
    Q_OBJECT
private:
    // Gives an empty image if the window never becomes exposed; processEvents lets pending layout
    // and painting finish before grab copies the widget.
    QImage shoot(QWidget &w)
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return {};
        QCoreApplication::processEvents();
        return w.grab().toImage();
    }

private slots:
    void initTestCase() { prepareUiTest(); }

    void splashIsLight()
    {
        // The system is set to dark while the light startup scheme is applied, so a light corner
        // pixel shows the splash does not take the system's brightness.
        Theme::setSystemBrightness(Brightness::Dark);
        Theme::apply(AppTheme::startupScheme(Brightness::Light));
        SplashPage splash;
        splash.resize(1280, 800);
        const QImage image = shoot(splash);
        QVERIFY(QColor(image.pixel(5, 5)).lightnessF() > 0.9);
        // The icon is in the middle: its violet background left of the rings.
        const QRect icon = splash.findChild<QWidget *>(QStringLiteral("splashIcon"))->geometry();
        // Geometry is in logical pixels while the grabbed image is in device pixels, so
        // coordinates are scaled; at ratio 2, a point at x 100 reads image column 200.
        const qreal dpr = image.devicePixelRatio();
        // Sampled 16 px right of the icon's left edge at its vertical centre.
        const QColor middle = image.pixelColor(int((icon.left() + 16) * dpr), int(icon.center().y() * dpr));
        QVERIFY2(middle.blue() > 180 && middle.red() < 150, qPrintable(middle.name()));
    }

    void errorScreenFollowsTheSystem_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void errorScreenFollowsTheSystem()
    {
        QFETCH(bool, dark);
        Theme::apply(AppTheme::startupScheme(dark ? Brightness::Dark : Brightness::Light));
        BootstrapErrorPage page(QStringLiteral("database is locked"), [] {});
        page.resize(1280, 800);
        const QImage image = shoot(page);
        // A corner lightness under 0.5 must hold for the dark row and fail for the light one.
        QCOMPARE(QColor(image.pixel(5, 5)).lightnessF() < 0.5, dark);
    }

    // The whole reason, wrapped within the window and selectable, even in the narrowest window; a
    // reason too long for the window scrolls, and the retry button stays within reach.
    void wholeReasonIsShown_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("width");
        const QString sentence = QStringLiteral(
            "/home/ana/Documentos/lanorix.db could not be upgraded from version 1: database or disk is "
            "full. The file was left as it was; a copy from before the upgrade is "
            "/home/ana/Documentos/lanorix.db.v1.bak.");
        QStringList report{
            QStringLiteral("/home/ana/Documentos/lanorix.db is damaged; SQLite's check reports:"),
            QStringLiteral("*** in database main ***")};
        // Twelve lines, cells 112 down to 101, make the report taller than the 400 px window, so
        // it has to scroll.
        for (int cell = 112; cell > 100; --cell)
            report << QStringLiteral("On tree page 4 cell %1: Offset 65535 out of range 256..4092").arg(cell);
        report << QStringLiteral("The file was left untouched.");
        // Each text at a narrow and a wide window gives four rows.
        for (int width : {880, 1280}) {
            QTest::addRow("sentence at %d", width) << sentence << width;
            QTest::addRow("report at %d", width) << report.join(QLatin1Char('\n')) << width;
        }
    }
    void wholeReasonIsShown()
    {
        QFETCH(QString, reason);
        QFETCH(int, width);
        Theme::apply(AppTheme::startupScheme(Brightness::Light));
        BootstrapErrorPage page(reason, [] {});
        page.resize(width, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();

        auto *text = page.findChild<QLabel *>(QStringLiteral("bootstrapErrorText"));
        QCOMPARE(text->text(), reason);
        // The label must be wider than 400 px yet leave at least 48 px of the window's width, for
        // example at most 832 px at 880.
        QVERIFY2(text->width() > 400 && text->width() <= width - 48,
                 qPrintable(QString::number(text->width())));
        // A height at least what heightForWidth asks for means the wrapped text is not cut off.
        QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                 qPrintable(QStringLiteral("%1 px tall, needs %2")
                                .arg(text->height())
                                .arg(text->heightForWidth(text->width()))));
        QVERIFY(
            text->textInteractionFlags().testFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));

        auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("bootstrapErrorScroll"));
        auto *retry = page.findChild<QPushButton *>(QStringLiteral("bootstrapRetryButton"));
        // The retry button is scrolled into view and must then lie inside the page, so it stays
        // reachable however long the reason.
        scroll->ensureWidgetVisible(retry);
        const QRect shown(retry->mapTo(&page, QPoint(0, 0)), retry->size());
        QVERIFY2(page.rect().contains(shown), qPrintable(QStringLiteral("retry button out of reach")));
    }
};

QTEST_MAIN(TestStartupScreens)
#include "tst_startup_screens.moc"
