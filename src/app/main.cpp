#include "app/bootstrap/bootstrap_app.h"
#include "build_config.h"
#include "core/native/native_workers.h"
#include "shared/styles/theme.h"

#include <QApplication>
#include <QIcon>

#include <chrono>

int main(int argc, char *argv[])
{
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lanorix"));
    QApplication::setOrganizationName(QStringLiteral("Lanorix"));
    QApplication::setApplicationVersion(QString::fromUtf8(BuildConfig::appVersion));
    // Matches packaging/app.lanorix.Lanorix.desktop, so desktops show the program's own icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.lanorix.Lanorix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon/icon.png")));

    // Read before the program's own palette replaces the platform's.
    Theme::captureSystemAppearance();

    BootstrapApp root;
    root.setWindowTitle(QStringLiteral("Lanorix"));
    root.setMinimumSize(880, 400);
    root.resize(1280, 800);
    root.show();
    const int code = QApplication::exec();
    // A sweep or speed test may still run in the library: end it before anything is destroyed, so
    // the process ends at once and no worker runs while static objects go.
    NativeWorkers::stopAll(std::chrono::milliseconds(1500));
    return code;
}
