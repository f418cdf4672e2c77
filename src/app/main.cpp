#include "app/bootstrap/bootstrap_app.h"
#include "build_config.h"
#include "shared/styles/theme.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lanorix"));
    QApplication::setOrganizationName(QStringLiteral("Lanorix"));
    QApplication::setApplicationVersion(QString::fromUtf8(BuildConfig::appVersion));
    // Matches packaging/lanorix.desktop, so desktops show the program's own icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("lanorix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon/icon.png")));

    // Read before the program's own palette replaces the platform's.
    Theme::captureSystemAppearance();

    BootstrapApp root;
    root.setWindowTitle(QStringLiteral("Lanorix"));
    root.setMinimumSize(880, 400);
    root.resize(1280, 800);
    root.show();
    return QApplication::exec();
}
