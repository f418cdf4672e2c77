#pragma once

#include <memory>

class AppSettingsController;
class ConnectivityController;
class DevicesController;
class HomeController;

// The four long-lived controllers built at start-up, handed to the application frame. Shared
// ownership keeps them alive for as long as the frame that was given them: the whole process.
struct BootstrapData
{
    std::shared_ptr<AppSettingsController> settingsController;
    std::shared_ptr<DevicesController> devicesController;
    std::shared_ptr<ConnectivityController> connectivityController;
    std::shared_ptr<HomeController> homeController;
};
