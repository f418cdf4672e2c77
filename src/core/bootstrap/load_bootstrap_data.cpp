#include "core/bootstrap/load_bootstrap_data.h"

#include "api/api_client.h"
#include "api/devices_api.h"
#include "build_config.h"
#include "controllers/devices_controller.h"
#include "controllers/home_controller.h"
#include "core/connectivity/connectivity_controller.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/history/history_store.h"
#include "core/monitoring/monitor_settings.h"
#include "core/monitoring/network_monitor.h"
#include "core/monitoring/network_watch.h"
#include "core/monitoring/presence_store.h"
#include "core/security/credential_store_adapter.h"
#include "core/security/encryption_helper.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "services/backend_service.h"
#include "services/native_speed_test_service.h"
#include "services/update_service.h"

#include <QDateTime>
#include <QDebug>

namespace {

// Runs on after start-up has finished, a batch of rows at a time on the database thread, so the
// interface never waits for it; the store's signals tell the screens what went.
QCoro::Task<void> trimInBackground(std::shared_ptr<HistoryStore> history, int months)
{
    try {
        const QString cutoff = HistoryStore::cutoff(QDateTime::currentDateTime(), months);
        const HistoryStore::Trimmed trimmed = co_await history->trimOlderThan(cutoff);
        if (trimmed.speedTests > 0 || trimmed.scans > 0)
            qDebug().noquote() << QStringLiteral("History trimmed before %1: %2 speed tests, %3 scans")
                                      .arg(cutoff)
                                      .arg(trimmed.speedTests)
                                      .arg(trimmed.scans);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("History trim error: ") + QString::fromUtf8(error.what());
    }
}

// Disposes what exists, in the order the frame's dependants need: the timer-driven connectivity
// checks first, the settings last.
void disposeBuilt(BootstrapData &built)
{
    if (built.monitor) {
        built.monitor->dispose();
        built.monitor.reset();
    }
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
    built.historyStore.reset();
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
        built.historyStore = std::make_shared<HistoryStore>(database);
        auto devicesDao = std::make_shared<DevicesDao>(database);
        checkpoint(5);
        // 6. Settings, loaded.
        built.settingsController =
            std::make_shared<AppSettingsController>(preferences, built.historyStore, devicesDao);
        checkpoint(6);
        co_await built.settingsController->load();
        // 7. Devices of the back-end.
        built.devicesController = std::make_shared<DevicesController>(DevicesApi(apiClient));
        checkpoint(7);
        // 8. Dashboard.
        HomeControllerDependencies homeDependencies;
        homeDependencies.networkWatch =
            std::make_shared<NetworkWatch>(std::make_shared<PresenceStore>(database));
        built.homeController =
            std::make_shared<HomeController>(built.historyStore, devicesDao, std::move(homeDependencies));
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
        // The history older than the person keeps, deleted while the program runs.
        if (const int months = built.settingsController->keepHistoryMonths(); months > 0)
            trimInBackground(built.historyStore, months);
        // The scheduled checks and the alerts, once everything they use runs.
        auto monitorSettings = std::make_shared<MonitorSettingsController>(preferences);
        co_await monitorSettings->load();
        built.monitor = std::make_shared<NetworkMonitor>(monitorSettings, built.homeController,
                                                         built.connectivityController);
        built.monitor->start();
        co_return built;
    } catch (...) {
        disposeBuilt(built);
        throw;
    }
}
