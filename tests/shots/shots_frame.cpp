// The start-up screens, the frame with its drawer and exit dialog, the notices and the onboarding.
#include "shots.h"

#include "app/app_theme.h"
#include "app/view/app_shell.h"
#include "app/view/sidebar/sidebar_drawer.h"
#include "modules/onboarding/onboarding_page.h"
#include "modules/onboarding/onboarding_pager.h"
#include "modules/splash/bootstrap_error_page.h"
#include "modules/splash/splash_page.h"
#include "shared/styles/theme.h"
#include "shared/widgets/app_alert_dialog.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/information_card.h"
#include "shared/widgets/loading_animation.h"
#include "shared/widgets/orvix_button.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString themeName(bool dark)
{
    return dark ? QStringLiteral("dark") : QStringLiteral("light");
}

void startup(Shots &shots)
{
    // The splash is shot only once, with the light start-up scheme.
    Theme::apply(AppTheme::startupScheme(Brightness::Light));
    SplashPage splash;
    shots.save(splash, QStringLiteral("splash"), {1280, 800});
    for (bool dark : {false, true}) {
        Theme::apply(AppTheme::startupScheme(dark ? Brightness::Dark : Brightness::Light));
        // The error page gets a sample message and an empty retry callback.
        BootstrapErrorPage page(QStringLiteral("database is locked"), [] {});
        shots.save(page, QStringLiteral("error-") + themeName(dark), {1280, 800});
    }
}

void frame(Shots &shots)
{
    for (bool dark : {false, true}) {
        for (int width : {1280, 880}) {
            Shots::useTheme(dark);
            BootstrapData data;
            AppShell shell(data);
            shots.save(shell, QStringLiteral("shell-%1-%2").arg(width).arg(themeName(dark)), {width, 720});
            // The drawer is opened only in the narrow window, saved over the shell, and closed
            // again before the next pass.
            if (width == 880) {
                shell.drawer()->open();
                shots.saveShown(shell, QStringLiteral("drawer-880-") + themeName(dark));
                shell.drawer()->close();
            }
            if (width == 1280) {
                // If a back request leaves a QDialog as the active modal widget, that dialog is
                // saved and then rejected, so the next pass starts without it.
                shell.handleBackRequest();
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    shots.saveShown(*dialog, QStringLiteral("exit-dialog-") + themeName(dark));
                    dialog->reject();
                }
            }
        }
    }
}

void notices(Shots &shots)
{
    Shots::useTheme(false);
    BootstrapData data;
    AppShell shell(data);
    // The shell is first saved bare, then with an alert and then with a success notice shown over
    // it.
    shots.save(shell, QStringLiteral("notice-base"), {1280, 720});
    Dialogs::alert(&shell, QStringLiteral("QSqlError: database disk image is malformed"),
                   QStringLiteral("Não foi possível exportar o histórico."));
    shots.saveShown(shell, QStringLiteral("notice-alert"));
    // The success notice gets a path message, an empty action and a button label.
    Dialogs::success(
        &shell,
        QStringLiteral("Relatório PDF salvo em /home/ana/Transferências/historico_velocidade_2026-12-16.pdf"),
        [] {}, QStringLiteral("Abrir"));
    shots.saveShown(shell, QStringLiteral("notice-success"));

    // Details far taller than a short window: they scroll inside the panel, under its title.
    for (bool dark : {false, true}) {
        Shots::useTheme(dark);
        AppShell small(data);
        small.resize(880, 400);
        small.show();
        QStringList trace;
        // Forty generated stack lines make the details much taller than the 400 px window.
        for (int i = 0; i < 40; ++i)
            trace << QStringLiteral("#%1 0x7f3a%2 in QSqlQuery::exec() from libQt6Sql.so.6")
                         .arg(i)
                         .arg(i * 977, 6, 16);
        AppAlertDialog *alert = Dialogs::alert(&small, trace.join(QLatin1Char('\n')),
                                               QStringLiteral("Não foi possível exportar o histórico."));
        // If the toggle is found, clicking it expands the details before the shot.
        if (auto *toggle = alert->findChild<QPushButton *>(QStringLiteral("alertDialogToggle")))
            toggle->click();
        shots.saveShown(small, QStringLiteral("notice-alert-long-880x400-") +
                                   (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

void cards(Shots &shots)
{
    for (bool dark : {false, true}) {
        Shots::useTheme(dark);
        QWidget page;
        // Auto-fill paints the page background from the palette, so the cards are shown against
        // the themed colour.
        page.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&page);
        auto *panel = new QWidget;
        auto *column = new QVBoxLayout(panel);
        column->addWidget(new LoadingAnimation);
        column->addWidget(new OrvixButton(QStringLiteral("Iniciar teste"), 160), 0, Qt::AlignHCenter);
        // Stretch 1 each and top alignment give the two cards equal width: one starts open with
        // content, the other closed with an empty body.
        layout->addWidget(new InformationCard(QStringLiteral("Teste de velocidade"), panel, true), 1,
                          Qt::AlignTop);
        layout->addWidget(
            new InformationCard(QStringLiteral("Dispositivos por varredura"), new QWidget, false), 1,
            Qt::AlignTop);
        shots.save(page, QStringLiteral("cards-") + themeName(dark), {1000, 360});
    }
}

void onboarding(Shots &shots)
{
    Shots::useTheme(false);
    OnboardingPage page(nullptr);
    shots.save(page, QStringLiteral("onboarding-1"), {1280, 720});
    // Index 2 is the third page, saved as "onboarding-3".
    page.pager()->setCurrentIndex(2);
    shots.saveShown(page, QStringLiteral("onboarding-3"));
}

// The calls are chained with &&; each add returns true, so all five groups are registered.
[[maybe_unused]] const bool registered =
    Shots::add(QStringLiteral("startup"), startup) && Shots::add(QStringLiteral("frame"), frame) &&
    Shots::add(QStringLiteral("notices"), notices) && Shots::add(QStringLiteral("cards"), cards) &&
    Shots::add(QStringLiteral("onboarding"), onboarding);

} // namespace
