// The dashboard: idle with a history, during a test (a status record published by hand) and after
// a scan of a few devices. The speed test and the sweep are scripted; nothing touches a network.
#include "shots.h"

#include "app/view/app_shell.h"
#include "await_task.h"
#include "core/dashboard/connection_facts.h"
#include "core/i18n/i18n.h"
#include "core/identity/identity_rules.h"
#include "core/utils/date_helper.h"
#include "home_test_support.h"
#include "modules/home/home_page.h"
#include "modules/home/list_devices.h"
#include "recording_launcher.h"
#include "shared/widgets/device_name_dialog.h"
#include "shared/widgets/history_line_chart.h"

#include <QDateTime>
#include <QDialog>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

void fillHistory(HomeTestRig &rig)
{
    const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    for (int i = 0; i < 12; ++i) {
        NetworkStat stat;
        stat.date = DateHelper::toTimestamp(start.addSecs(i * 5400));
        // i = 0 gives 180, and i = 1 gives 180 + 40 · sin(0.9) + 4, about 215.3; the i · 4 term
        // makes the speed drift upward.
        stat.downloadSpeed = 180 + 40 * std::sin(i * 0.9) + i * 4;
        stat.uploadSpeed = 45 + 10 * std::cos(i * 0.7);
        stat.ping = 12 + (i % 4) * 3;
        stat.createdAt = stat.date;
        // The first tests were stored before latency under load was measured, and one later test
        // has no loaded figure: the ping chart's second line has gaps there.
        if (i >= 4 && i != 8) {
            LatencyReport report;
            report.idle = LatencyWindowSummary{10, 0, stat.ping, stat.ping + 3};
            report.jitter = 1.5;
            report.download = LatencyWindowSummary{40, 0, 60 + 25 * std::sin(i * 1.3), 120.0};
            report.upload = LatencyWindowSummary{40, 0, 45 + 10 * std::cos(i), 80.0};
            stat.latency = report;
        }
        awaitTask(rig.stores.stats->insertStat(stat));
        QVariantMap scan;
        scan.insert(QStringLiteral("date"), stat.date);
        QStringList ips;
        // Each test gets a scan with the same timestamp and 3 to 7 addresses, since the bound is 3
        // + i % 5.
        for (int n = 0; n < 3 + (i % 5); ++n)
            ips << QStringLiteral("198.18.0.%1").arg(n + 1);
        scan.insert(QStringLiteral("ips"), ips.join(QLatin1Char(',')));
        awaitTask(rig.stores.scans->insert(scan));
    }
    // The rows were written straight to the stores, so the controller is asked to read the latest
    // activities before any view is built over it.
    awaitTask(rig.controller->fetchLastActivities());
}

// The pointer to member picks which name field gets the text; only the NetBIOS field also sets
// netbiosAnswered.
DeviceFacts named(QString DeviceFacts::*field, const char *name)
{
    DeviceFacts facts;
    facts.*field = QString::fromUtf8(name);
    if (field == &DeviceFacts::netbiosName)
        facts.netbiosAnswered = true;
    return facts;
}

// The facts pair one advertised service type with a service name.
DeviceFacts printer()
{
    DeviceFacts facts;
    facts.services = {QStringLiteral("_ipp._tcp")};
    facts.serviceName = QStringLiteral("Impressora da sala");
    return facts;
}

// The facts pair one UPnP device type with a UPnP name.
DeviceFacts television()
{
    DeviceFacts facts;
    facts.upnpTypes = {QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1")};
    facts.upnpName = QStringLiteral("TV da sala");
    return facts;
}

void home(Shots &shots)
{
    Shots::forEachLook(QStringLiteral("home"), [&shots](const Shots::Look &look) {
        HomeTestRig rig;
        fillHistory(rig);
        RecordingLauncher launcher;
        // These connection facts are kept in a variable so the offline shot can change them later.
        auto facts = std::make_shared<FixedConnectionFacts>(true, true);
        // The shell is given only the home route, built over the rig's controller and the
        // recording launcher.
        const QList<AppRoute> routes{homeRoute(rig.controller, facts, launcher)};
        BootstrapData data;
        AppShell shell(data, routes);
        shell._handleViewChange(QStringLiteral("home"));
        shots.save(shell, look.name + QStringLiteral("-idle"), {look.width, 900});
        // The speed chart's tooltip over an entry: its lines wrap within the tooltip.
        if (HistoryLineChart *speedChart = shell.findChild<HistoryLineChart *>()) {
            // Entry 6 is touched to show its tooltip, and touching nullopt afterwards clears it
            // before the next shot.
            speedChart->touchEntry(6);
            shots.save(shell, look.name + QStringLiteral("-tooltip"), {look.width, 900});
            speedChart->touchEntry(std::nullopt);
        }
        // The ping chart's tooltip over a test with a latency under load.
        if (auto *pingCard = shell.findChild<QWidget *>(QStringLiteral("pingHistoryChartCard"))) {
            if (auto *pingChart = pingCard->findChild<HistoryLineChart *>()) {
                // Any scroll area holding the ping card scrolls it into view before the tooltip is
                // shown.
                for (auto *area : shell.findChildren<QScrollArea *>())
                    if (area->widget() && area->widget()->isAncestorOf(pingCard))
                        area->ensureWidgetVisible(pingCard);
                pingChart->touchEntry(6);
                shots.save(shell, look.name + QStringLiteral("-ping-tooltip"), {look.width, 900});
                pingChart->touchEntry(std::nullopt);
            }
        }

        rig.controller->startSpeedTest(); // an empty script: the records come by hand
        // A running status is published by hand, together with a loaded latency, so the running
        // shot has figures to show.
        rig.service->publish(
            SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 0.62, 236.4, 0, 14));
        rig.service->publishLoadedLatency(312.4);
        shots.save(shell, look.name + QStringLiteral("-running"), {look.width, 900});
        LatencyReport report;
        report.idle = LatencyWindowSummary{10, 0, 13.8, 16.1};
        report.jitter = 1.9;
        report.download = LatencyWindowSummary{60, 0, 318.5, 472.0};
        report.upload = LatencyWindowSummary{58, 2, 96.2, 140.8};
        // The final latency report is published before the done status.
        rig.service->publishLatency(report);
        rig.service->publish(SpeedStatus(QStringLiteral("done"), QStringLiteral("idle"), 1, 236.4, 51.2, 14));
        // Shown as done once stored.
        if (!QTest::qWaitFor(
                [&rig] { return rig.controller->speedStatus()->status == QLatin1String("done"); }))
            qFatal("the finished test was not stored");
        shots.save(shell, look.name + QStringLiteral("-tested"), {look.width, 900});

        // The scripted sweep answers seven addresses, each with a MAC; the last one has an empty
        // MAC.
        rig.service->answer = {{QStringLiteral("198.18.0.1"), QStringLiteral("3C:A6:2F:11:22:33")},
                               {QStringLiteral("198.18.0.10"), QStringLiteral("02:00:00:00:00:0A")},
                               {QStringLiteral("198.18.0.20"), QStringLiteral("00:80:77:01:02:03")},
                               {QStringLiteral("198.18.0.23"), QStringLiteral("DA:A1:19:00:00:17")},
                               {QStringLiteral("198.18.0.30"), QStringLiteral("14:FE:B5:0A:0B:0C")},
                               {QStringLiteral("198.18.0.40"), QStringLiteral("20:85:93:B1:23:45")},
                               {QStringLiteral("198.18.0.42"), QString()}};
        // The owner name is stored against a MAC before the scan, so the device with that MAC is
        // shown under it.
        awaitTask(rig.stores.devices->setOwnerName(QStringLiteral("14:FE:B5:0A:0B:0C"),
                                                   QStringLiteral("Notebook da Ana")));
        // Naming facts are given for five of the seven addresses; .10 and .42 get none.
        rig.names->facts = {{QStringLiteral("198.18.0.1"), named(&DeviceFacts::dnsName, "fritz.box")},
                            {QStringLiteral("198.18.0.20"), printer()},
                            {QStringLiteral("198.18.0.23"), named(&DeviceFacts::mdnsName, "Galaxy-S21")},
                            {QStringLiteral("198.18.0.30"), named(&DeviceFacts::netbiosName, "DESKTOP-7Q2K")},
                            {QStringLiteral("198.18.0.40"), television()}};
        // The spy is attached before the scan starts, so a lookupFinished sent during the scan is
        // not missed.
        QSignalSpy learned(&rig.controller->identities(), &DeviceIdentities::lookupFinished);
        awaitTask(rig.controller->startDeviceScan());
        // The wait lasts up to 2 seconds and its result is not checked; the shot is taken either
        // way.
        learned.wait(2000);
        shots.save(shell, look.name + QStringLiteral("-scanned"), {look.width, 900});
        // Every card of that scan, each with the picture of its kind.
        if (look.width == 1280) {
            // A standalone list over the same controller shows the cards of this scan, 460 by
            // 1000.
            ListDevices list(rig.controller);
            shots.save(list, look.name + QStringLiteral("-devices"), {460, 1000});
        }
        // The dialog that names a device, over the list.
        if (look.width == 1280) {
            // The TV's identity gives the dialog its MAC, address, owner name and network name.
            const std::optional<DeviceIdentity> tv =
                rig.controller->identities().identityOf(QStringLiteral("198.18.0.40"));
            QDialog *dialog =
                showDeviceNameDialog(&shell, rig.controller->identities(),
                                     {tv->mac, tv->ip, tv->ownerName, IdentityRules::networkName(tv->facts)});
            shots.saveShown(*dialog, look.name + QStringLiteral("-device-name"));
            dialog->reject();
        }

        // The offline shot is taken only for the wide, light look, after the internet flag is
        // cleared.
        if (look.width == 1280 && !look.dark) {
            facts->setHasInternet(false);
            shots.save(shell, look.name + QStringLiteral("-offline"), {look.width, 900});
        }
    });
}

[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("home"), home);

} // namespace
