#pragma once

#include <memory>

class AppSettingsController;
class ConnectivityController;
class DevicesController;
class HistoryStore;
class HomeController;
class NetworkMonitor;
class UpdateService;

// The four long-lived controllers built at start-up and the update service, handed to the
// application frame. Shared
// ownership keeps them alive for as long as the frame that was given them: the whole process.
struct BootstrapData
{
    // The stored speed tests and scans, shared by the dashboard, the history screen and the settings.
    std::shared_ptr<HistoryStore> historyStore;
    std::shared_ptr<AppSettingsController> settingsController;
    std::shared_ptr<DevicesController> devicesController;
    std::shared_ptr<ConnectivityController> connectivityController;
    std::shared_ptr<HomeController> homeController;
    // Asks the release feed for a newer release; absent, nothing is asked.
    std::shared_ptr<UpdateService> updateService;
    // The scheduled checks and the alerts; absent, the program watches nothing on its own.
    std::shared_ptr<NetworkMonitor> monitor;
};
