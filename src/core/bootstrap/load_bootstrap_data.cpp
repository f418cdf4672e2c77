#include "core/bootstrap/load_bootstrap_data.h"

#include "api/api_client.h"
#include "api/devices_api.h"
#include "build_config.h"
#include "controllers/devices_controller.h"
#include "controllers/home_controller.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/security/credential_store_adapter.h"
#include "core/security/encryption_helper.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "services/backend_service.h"
#include "services/update_service.h"

#include <QDebug>

namespace {

// Disposes what exists, in the order the frame's dependants need: the timer-driven connectivity
// checks first, the settings last.
void disposeBuilt(BootstrapData &built)
{
    if (built.connectivityController) {
        built.connectivityController->dispose();
        built.connectivityController.reset();
    }
    built.devicesController.reset();
    if (built.homeController) {
        built.homeController->dispose();
        built.homeController.reset();
    }
    built.settingsController.reset();
}

} // namespace

QCoro::Task<BootstrapData> loadBootstrapData(BootstrapEnvironment env)
{
    BootstrapData built;
    auto checkpoint = [&env, &built](int step) {
        if (env.checkpoint)
            env.checkpoint(step, built);
    };
    try {
        // 1. Encryption over the OS credential store.
        std::unique_ptr<SecureStorage> store =
            env.credentialStore ? env.credentialStore() : std::make_unique<CredentialStoreAdapter>();
        auto encryption = std::make_shared<EncryptionHelper>(std::move(store));
        checkpoint(1);
        // 2. Preferences.
        std::shared_ptr<PreferencesService> preferences = co_await PreferencesService::create(encryption);
        checkpoint(2);
        // 3. Back-end client.
        auto backend = std::make_shared<BackendService>(
            env.backendEndpoint.isEmpty() ? BackendService::defaultEndpoint() : env.backendEndpoint);
        ApiClient apiClient(backend);
        checkpoint(3);
        // 4. The one shared database.
        std::shared_ptr<AppDatabase> database = co_await AppDatabase::instance();
        checkpoint(4);
        // 5. Its stores.
        auto statsDao = std::make_shared<NetworkStatsDao>(database);
        auto devicesDao = std::make_shared<DevicesDao>(database);
        auto scanDao = std::make_shared<ScanHistoryDao>(database);
        checkpoint(5);
        // 6. Settings, loaded.
        built.settingsController =
            std::make_shared<AppSettingsController>(preferences, statsDao, scanDao, devicesDao);
        checkpoint(6);
        co_await built.settingsController->load();
        // 7. Devices of the back-end.
        built.devicesController = std::make_shared<DevicesController>(DevicesApi(apiClient));
        checkpoint(7);
        // 8. Dashboard.
        built.homeController = std::make_shared<HomeController>(statsDao, devicesDao, scanDao);
        checkpoint(8);
        // 9. Connectivity.
        if (env.connectivityProbeHost.isEmpty()) {
            built.connectivityController = std::make_shared<ConnectivityController>();
        } else {
            built.connectivityController = std::make_shared<ConnectivityController>(
                env.connectivityProbeHost, std::chrono::seconds(10), std::chrono::seconds(3));
        }
        checkpoint(9);
        // 10. The one request to the back-end; it catches its own failures.
        checkpoint(10);
        co_await built.devicesController->fetchDevices();
        // 11. Periodic connectivity checks, not awaited.
        checkpoint(11);
        built.connectivityController->initialize();
        checkpoint(12);
        built.updateService = std::make_shared<UpdateService>(
            env.releaseFeed.isEmpty() ? QUrl(QString::fromUtf8(BuildConfig::releaseFeedUrl))
                                      : env.releaseFeed,
            QString::fromUtf8(BuildConfig::appVersion));
        co_return built;
    } catch (...) {
        disposeBuilt(built);
        throw;
    }
}
