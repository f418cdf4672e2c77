// Scans the test LAN it runs in as the program does (the real library, the real name sources, a
// history file of its own) and prints what the device list then shows, one JSON line per scan:
//
//   identity_lan_driver NETPROBE_LIBRARY DATABASE LOCAL_IP GATEWAY_IP [--scans N] [--name MAC=NAME]...
//                       [--no-names]
//
// {"scan": 1, "sweepMs": ..., "lastFactMs": ..., "finishedMs": ...,
//  "cards": [{"ip", "mac", "lines": [...], "picture": "...", "kind": "Printer", "rename": true}],
//  "stored": [{"ip", "hostname", "manufacturer"}]}
// lastFactMs and finishedMs count from the end of the sweep. Names given with --name are set after
// the first scan; --no-names asks the network for no names at all (the sweep alone, for comparison).
// Run it inside the LAN's PC namespace with `ip netns exec`, so that the system's
// resolver is the LAN's. Exit code 0 unless a scan did not end in time.
#include "await_task.h"
#include "controllers/home_controller.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/history/history_store.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "measurement_test_support.h"
#include "modules/home/device_card.h"
#include "modules/home/list_devices.h"
#include "shared/widgets/icon_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>

#include <cstdio>

namespace {

QString kindName(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Router:
        return QStringLiteral("Router");
    case DeviceKind::ThisComputer:
        return QStringLiteral("ThisComputer");
    case DeviceKind::Computer:
        return QStringLiteral("Computer");
    case DeviceKind::PhoneOrTablet:
        return QStringLiteral("PhoneOrTablet");
    case DeviceKind::Printer:
        return QStringLiteral("Printer");
    case DeviceKind::MediaPlayer:
        return QStringLiteral("MediaPlayer");
    case DeviceKind::NetworkStorage:
        return QStringLiteral("NetworkStorage");
    case DeviceKind::Other:
        break;
    }
    return QStringLiteral("Other");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The cards in the base language, as the tests read them.
    I18n::catalogue().load(QStringLiteral("pt"));
    QStringList args = app.arguments().mid(1);
    if (args.size() < 4)
        return 2;
    const QString library = args.takeFirst();
    const QString databasePath = args.takeFirst();
    const QString localIp = args.takeFirst();
    const QString gatewayIp = args.takeFirst();
    int scans = 1;
    bool askNames = true;
    QList<std::pair<QString, QString>> names;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--no-names")) {
            askNames = false;
            continue;
        }
        const QString value = args.isEmpty() ? QString() : args.takeFirst();
        if (option == QLatin1String("--scans"))
            scans = value.toInt();
        else if (option == QLatin1String("--name"))
            names.append({value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1)});
    }

    std::shared_ptr<AppDatabase> db = awaitTask(AppDatabase::open(databasePath));
    auto history = std::make_shared<HistoryStore>(db);
    auto devices = std::make_shared<DevicesDao>(db);
    auto wifi = std::make_unique<TableWifiInfo>();
    wifi->ip = localIp;
    wifi->gateway = gatewayIp;
    HomeControllerDependencies deps;
    deps.wifiInfo = std::move(wifi);
    deps.defaultGateway = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    deps.interfaceAddresses = [] { return QList<InterfaceAddress>{}; };
    // Never asked for a speed test: only the sweep runs.
    deps.nativeSpeedTestService = std::make_unique<NativeSpeedTestService>(
        SpeedTestEndpoints{gatewayIp, 9, gatewayIp, 9, QStringLiteral("/1GB.zip"),
                           QStringLiteral("/upload.php"), 1},
        library);
    if (!askNames)
        deps.nameSources = [] { return DeviceIdentities::Sources{}; };
    auto controller = std::make_shared<HomeController>(history, devices, std::move(deps));
    ListDevices list(controller);

    int failures = 0;
    for (int scan = 1; scan <= scans; ++scan) {
        QElapsedTimer clock;
        qint64 sweepEnded = -1, lastFact = -1, finished = -1;
        const QMetaObject::Connection progress =
            QObject::connect(controller.get(), &HomeController::changed, &app, [&] {
                if (sweepEnded < 0 && controller->scanProgress() >= 1.0)
                    sweepEnded = clock.elapsed();
            });
        const QMetaObject::Connection facts =
            QObject::connect(&controller->identities(), &DeviceIdentities::identityChanged, &app,
                             [&] { lastFact = clock.elapsed(); });
        const QMetaObject::Connection ended =
            QObject::connect(&controller->identities(), &DeviceIdentities::lookupFinished, &app,
                             [&] { finished = clock.elapsed(); });
        clock.start();
        awaitTask(controller->startDeviceScan(), 60000);
        QElapsedTimer wait;
        wait.start();
        while (finished < 0 && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QObject::disconnect(progress);
        QObject::disconnect(facts);
        QObject::disconnect(ended);
        if (finished < 0)
            ++failures;

        if (scan == 1) {
            for (const auto &[mac, name] : names)
                awaitTask(controller->identities().setOwnerName(mac, name));
        }

        QJsonArray cards;
        for (const DeviceCard *card : list.cards()) {
            QJsonObject entry;
            entry.insert(QStringLiteral("ip"), card->identity().ip);
            entry.insert(QStringLiteral("mac"), card->identity().mac);
            entry.insert(QStringLiteral("lines"), QJsonArray::fromStringList(card->lines()));
            entry.insert(QStringLiteral("picture"),
                         card->findChild<QLabel *>(QStringLiteral("deviceIcon"))->accessibleName());
            entry.insert(QStringLiteral("kind"), kindName(card->kind()));
            entry.insert(QStringLiteral("rename"), card->renameButton() != nullptr);
            cards.append(entry);
        }
        QJsonArray stored;
        const QueryResult rows = awaitTask(db->execute(
            QStringLiteral("SELECT ip_address, hostname, manufacturer FROM devices ORDER BY id")));
        for (const QVariantMap &row : rows.rows) {
            stored.append(QJsonObject{
                {QStringLiteral("ip"), row.value(QStringLiteral("ip_address")).toString()},
                {QStringLiteral("hostname"), row.value(QStringLiteral("hostname")).toString()},
                {QStringLiteral("manufacturer"), row.value(QStringLiteral("manufacturer")).toString()}});
        }
        const QJsonObject result{
            {QStringLiteral("scan"), scan},
            {QStringLiteral("sweepMs"), sweepEnded},
            {QStringLiteral("lastFactMs"), lastFact < 0 ? -1 : lastFact - sweepEnded},
            {QStringLiteral("finishedMs"), finished < 0 ? -1 : finished - sweepEnded},
            {QStringLiteral("cards"), cards},
            {QStringLiteral("stored"), stored},
        };
        std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    controller->dispose();
    return failures == 0 ? 0 : 1;
}
