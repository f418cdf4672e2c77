// The start-up screens' fixed themes: the splash is always light, the error screen follows the system.
#include "app/app_theme.h"
#include "modules/splash/bootstrap_error_page.h"
#include "modules/splash/splash_page.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QImage>
#include <QTest>

class TestStartupScreens : public QObject
{
    Q_OBJECT
private:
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
        Theme::setSystemBrightness(Brightness::Dark);
        Theme::apply(AppTheme::startupScheme(Brightness::Light));
        SplashPage splash;
        splash.resize(1280, 800);
        const QImage image = shoot(splash);
        QVERIFY(QColor(image.pixel(5, 5)).lightnessF() > 0.9);
        // The icon is in the middle: its violet background left of the rings.
        const QRect icon = splash.findChild<QWidget *>(QStringLiteral("splashIcon"))->geometry();
        const qreal dpr = image.devicePixelRatio();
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
        QCOMPARE(QColor(image.pixel(5, 5)).lightnessF() < 0.5, dark);
    }
};

QTEST_MAIN(TestStartupScreens)
#include "tst_startup_screens.moc"
