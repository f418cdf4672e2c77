// The network details screen: the grid with its tips panel (wide), the help dialog (narrow) and
// the location-service notice.
#include "shots.h"

#include "app/view/app_routes.h"
#include "app/view/app_shell.h"
#include "app/view/base_page.h"
#include "core/i18n/i18n.h"
#include "core/network_info/network_info_data_source.h"
#include "modules/more_information/more_information_page.h"
#include "shared/widgets/icon_button.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <stdexcept>

namespace {

// Returns a fixed set of network details, or throws a runtime_error when locationOff is set;
// moreInformation's last shot uses that to reach the location notice.
class SampleSource : public NetworkInfoDataSource
{
public:
    bool locationOff = false;
    QCoro::Task<NetworkData> getNetworkData() override
    {
        if (locationOff)
            throw std::runtime_error("LOCATION_SERVICE_DISABLED");
        NetworkData data;
        data.wifiName = QStringLiteral("Casa-5G");
        data.ipAddress = QStringLiteral("192.168.1.20");
        data.gatewayAddress = QStringLiteral("192.168.1.1");
        data.bssid = QStringLiteral("a4:2b:b0:11:22:33");
        data.broadcastAddress = QStringLiteral("192.168.1.255");
        data.ipv6Address = QStringLiteral("2804:14c:5b81:8a1f:9d3e:41ff:fe2a:7c10");
        data.subnetMask = QStringLiteral("255.255.255.0");
        co_return data;
    }
};

QList<AppRoute> routesWith(std::shared_ptr<SampleSource> source)
{
    // The app's own routes are copied, and only the more_information builder is replaced, with one
    // over the given source; every other route stays as it is.
    QList<AppRoute> routes = appRoutes();
    for (AppRoute &route : routes) {
        if (route.key == QLatin1String("more_information")) {
            // The lambda captures the shared source by value, so the source lives as long as the
            // route.
            route.build = [source](const ViewContext &context) {
                auto *page = new MoreInformationPage(
                    source, QUrl(QStringLiteral("ms-settings:privacy-location")), context.launcher);
                return ShellView{I18n::t(QStringLiteral("moreInfoTitle")), page, {page->tipsButton()}};
            };
        }
    }
    return routes;
}

// Looks for a visible top-level widget named tipsDialog; returns null when none is shown, as when
// the tips appear inside the shell.
QDialog *shownHelp()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("tipsDialog") && w->isVisible())
            return qobject_cast<QDialog *>(w);
    }
    return nullptr;
}

void moreInformation(Shots &shots)
{
    Shots::forEachLook(QStringLiteral("more-information"), [&shots](const Shots::Look &look) {
        BootstrapData data;
        auto source = std::make_shared<SampleSource>();
        AppShell shell(data, routesWith(source));
        // The shell is sized and shown because saveShown captures the window as it is on screen.
        shell.resize(look.width, 760);
        shell.show();
        shell._handleViewChange(QStringLiteral("more_information"));
        // A short wait gives the page's data request time to finish before the shot.
        QTest::qWait(20);
        auto *page = qobject_cast<MoreInformationPage *>(shell.currentPage()->body());
        shots.saveShown(shell, look.name);
        page->tipsButton()->click();
        // A dialog means a narrow look; otherwise the tips were opened within the shell and the
        // shell is saved.
        if (QDialog *help = shownHelp()) {
            shots.saveShown(*help, look.name + QStringLiteral("-help"));
            help->reject();
        } else {
            shots.saveShown(shell, look.name + QStringLiteral("-tips"));
        }
    });
    // After the looks, one light, wide shell is built whose source throws, for the location
    // notice.
    Shots::useTheme(false);
    BootstrapData data;
    auto source = std::make_shared<SampleSource>();
    source->locationOff = true;
    AppShell shell(data, routesWith(source));
    shell.resize(1280, 760);
    shell.show();
    shell._handleViewChange(QStringLiteral("more_information"));
    QTest::qWait(20);
    shots.saveShown(shell, QStringLiteral("more-information-location-notice"));
}

[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("more_information"), moreInformation);

} // namespace
