// Renders the start-up screens and the shell in both themes and checks what they must look like.
// With LANORIX_SCREENSHOT_DIR set, the pictures are also written there for a person to look at.
#include "app/app_theme.h"
#include "app/view/app_shell.h"
#include "app/view/sidebar/sidebar.h"
#include "app/view/sidebar/sidebar_drawer.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "modules/onboarding/onboarding_page.h"
#include "modules/onboarding/onboarding_pager.h"
#include "modules/splash/bootstrap_error_page.h"
#include "modules/splash/splash_page.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/information_card.h"
#include "shared/widgets/loading_animation.h"
#include "shared/widgets/orvix_button.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

class TestScreens : public QObject
{
    Q_OBJECT
private:
    // Waits until the window is exposed and flushes pending events, so layout and painting have
    // finished before the grab. A window that is never exposed gives a null image.
    QImage shoot(QWidget &w, const QString &name)
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return {};
        QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        // With the variable unset or empty nothing is written; mkpath creates any missing
        // directories, and each picture is saved as <name>.png.
        const QString dir = qEnvironmentVariable("LANORIX_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        return image;
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        // The Portuguese catalogue makes the widgets show the Portuguese texts these tests use.
        I18n::catalogue().load(QStringLiteral("pt"));
    }

    void splashIsLight()
    {
        // The system is dark but the splash is given the light scheme, to check that the splash
        // does not follow the system.
        Theme::setSystemBrightness(Brightness::Dark);
        Theme::apply(AppTheme::startupScheme(Brightness::Light));
        SplashPage splash;
        splash.resize(1280, 800);
        const QImage image = shoot(splash, QStringLiteral("splash"));
        // The corner pixel (5, 5) must be almost white.
        QVERIFY(QColor(image.pixel(5, 5)).lightnessF() > 0.9);
        // The icon is in the middle: its violet background left of the rings.
        const QRect icon = splash.findChild<QWidget *>(QStringLiteral("splashIcon"))->geometry();
        // Widget geometry is in logical pixels and the image in device pixels: at a ratio of 2,
        // logical x = 100 is image x = 200.
        const qreal dpr = image.devicePixelRatio();
        const QColor middle = image.pixelColor(int((icon.left() + 16) * dpr), int(icon.center().y() * dpr));
        // On failure the message shows the colour that was read.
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
        // The empty lambda is the retry action, which is not used here.
        BootstrapErrorPage page(QStringLiteral("database is locked"), [] {});
        page.resize(1280, 800);
        const QImage image = shoot(page, dark ? QStringLiteral("error-dark") : QStringLiteral("error-light"));
        // The corner must be dark (lightness below 0.5) exactly when the dark scheme was applied.
        QCOMPARE(QColor(image.pixel(5, 5)).lightnessF() < 0.5, dark);
    }

    void shell_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1280 light") << 1280 << false;
        QTest::newRow("1280 dark") << 1280 << true;
        QTest::newRow("880 light") << 880 << false;
        QTest::newRow("880 dark") << 880 << true;
    }
    void shell()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        const ColorScheme scheme = AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light);
        Theme::apply(scheme);
        BootstrapData data;
        AppShell shell(data);
        shell.resize(width, 720);
        const QString name = QStringLiteral("shell-%1-%2")
                                 .arg(width)
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QImage image = shoot(shell, name);
        // The pixel 5 px from the right edge must be exactly the scheme's surface colour.
        QCOMPARE(image.pixelColor(int((width - 5) * image.devicePixelRatio()), 300).rgb(),
                 scheme.surface.rgb());
        // The sidebar shows only at 900 px or wider: at 1280 it is visible, at 880 hidden.
        QCOMPARE(shell.sidebar()->isVisible(), width >= 900);
    }

    void drawerAndExitDialog_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void drawerAndExitDialog()
    {
        QFETCH(bool, dark);
        const ColorScheme scheme = AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light);
        Theme::apply(scheme);
        BootstrapData data;
        AppShell shell(data);
        shell.resize(880, 720);
        // The shell is shown and exposed before the drawer opens, so the drawer is laid out at the
        // window's real size.
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        shell.drawer()->open();
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QImage image = shoot(shell, QStringLiteral("drawer-880-") + suffix);
        // The drawer's sidebar covers the left 288 px; the rest is dimmed.
        const qreal dpr = image.devicePixelRatio();
        // x = 200 lies inside the drawer's 288 px and must be surface-coloured; x = 700 lies in
        // the dimmed part and must be darker than the surface.
        QCOMPARE(image.pixelColor(int(200 * dpr), int(500 * dpr)).rgb(), scheme.surface.rgb());
        QVERIFY(image.pixelColor(int(700 * dpr), int(500 * dpr)).lightnessF() < scheme.surface.lightnessF());
        shell.drawer()->close();
        // The exit dialog is expected as the active modal widget after the back request.
        shell.handleBackRequest();
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        shoot(*dialog, QStringLiteral("exit-dialog-") + suffix);
        // Rejecting closes the dialog, so no modal window is left open for the next test.
        dialog->reject();
    }

    void notices()
    {
        Theme::apply(AppTheme::appScheme(Brightness::Light));
        BootstrapData data;
        AppShell shell(data);
        shell.resize(1280, 720);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // The alert gets error details and a message, and is shot over the shell.
        Dialogs::alert(&shell, QStringLiteral("QSqlError: database disk image is malformed"),
                       QStringLiteral("Não foi possível exportar o histórico."));
        shoot(shell, QStringLiteral("notice-alert"));
        // The success notice gets a message, an action (the empty lambda) and the action's button
        // label.
        Dialogs::success(
            &shell,
            QStringLiteral(
                "Relatório PDF salvo em /home/ana/Transferências/historico_velocidade_2026-12-16.pdf"),
            [] {}, QStringLiteral("Abrir"));
        shoot(shell, QStringLiteral("notice-success"));
    }

    void cards_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void cards()
    {
        QFETCH(bool, dark);
        Theme::apply(AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light));
        QWidget page;
        // Makes the page paint the palette's background, so the cards are grabbed against the
        // theme's colour.
        page.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&page);
        auto *panel = new QWidget;
        auto *column = new QVBoxLayout(panel);
        column->addWidget(new LoadingAnimation);
        column->addWidget(new OrvixButton(QStringLiteral("Iniciar teste"), 160), 0, Qt::AlignHCenter);
        // The layout and the cards take ownership of the widgets created with new, so they go with
        // page.
        layout->addWidget(new InformationCard(QStringLiteral("Teste de velocidade"), panel, true), 1,
                          Qt::AlignTop);
        layout->addWidget(
            new InformationCard(QStringLiteral("Dispositivos por varredura"), new QWidget, false), 1,
            Qt::AlignTop);
        page.resize(1000, 360);
        shoot(page, QStringLiteral("cards-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }

    void onboarding()
    {
        Theme::apply(AppTheme::appScheme(Brightness::Light));
        OnboardingPage page(nullptr);
        page.resize(1280, 720);
        shoot(page, QStringLiteral("onboarding-1"));
        // Index 2 is the third page, hence the name "onboarding-3".
        page.pager()->setCurrentIndex(2);
        shoot(page, QStringLiteral("onboarding-3"));
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
