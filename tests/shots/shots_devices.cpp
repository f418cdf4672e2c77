// The Devices screen over a history of scans: the wide grid and the narrow cards, one device new,
// one marked as known, one gone, one named by its owner, each with the picture of its kind, this PC as
// "this computer"; and the screen before any scan.
#include "shots.h"

#include "await_task.h"
#include "core/database/app_database.h"
#include "core/monitoring/network_watch.h"
#include "core/monitoring/owner_names.h"
#include "core/monitoring/presence_store.h"
#include "modules/devices/devices_page.h"

#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The width the screen has beside the sidebar in a window this wide (narrow: the sidebar folds away).
int pageWidth(int windowWidth)
{
    // Example: a 1280 px window leaves 992 px beside the sidebar, while at 880 the page takes the
    // whole width.
    return windowWidth >= 1280 ? windowWidth - 288 : windowWidth;
}

// Keeps owner names in memory, so the shot needs no stored names.
class ShotOwnerNames : public OwnerNames
{
public:
    QMap<QString, QString> names;
    QString ownerNameOf(const QString &mac) const override { return names.value(mac); }
    QCoro::Task<> setOwnerName(QString mac, QString name) override
    {
        names.insert(mac, name);
        co_return;
    }
};

SeenDevice seen(int host)
{
    return {QStringLiteral("192.168.1.%1").arg(host),
            QStringLiteral("02:18:00:00:00:%1").arg(host, 2, 16, QLatin1Char('0')).toUpper()};
}

void fill(AppDatabase &db, PresenceStore &store)
{
    const std::optional<QString> gateway = QStringLiteral("192.168.1.1");
    // Three scans build the history: host 33 is seen only in the first scan, host 52 only in the
    // last, and the other hosts in all three.
    awaitTask(store.recordScan({seen(1), seen(10), seen(20), seen(33), seen(40)}, gateway,
                               QStringLiteral("2026-11-28T19:40:00.000")));
    awaitTask(store.recordScan({seen(1), seen(10), seen(20), seen(40)}, gateway,
                               QStringLiteral("2026-12-01T08:15:00.000")));
    awaitTask(store.recordScan({seen(1), seen(10), seen(20), seen(40), seen(52)}, gateway,
                               QStringLiteral("2026-12-03T21:05:00.000")));
    // Once the scans have created the rows, these UPDATE statements set names, kinds and a known
    // time directly in the database.
    awaitTask(db.execute(QStringLiteral(
        "UPDATE devices SET hostname = 'fritz.box', kind = 'router', manufacturer = 'AVM Audiovisuelles "
        "Marketing und Computersysteme GmbH' WHERE ip_address = '192.168.1.1'")));
    awaitTask(db.execute(
        QStringLiteral("UPDATE devices SET kind = 'thisComputer' WHERE ip_address = '192.168.1.10'")));
    awaitTask(db.execute(
        QStringLiteral("UPDATE devices SET hostname = 'Impressora da sala', kind = 'printer', "
                       "manufacturer = 'Brother industries, LTD.' WHERE ip_address = '192.168.1.20'")));
    awaitTask(db.execute(QStringLiteral("UPDATE devices SET hostname = 'android-3f9c.lan', kind = "
                                        "'phoneOrTablet', known_at = '2026-12-01T08:20:00.000' "
                                        "WHERE ip_address = '192.168.1.33'")));
    awaitTask(db.execute(
        QStringLiteral("UPDATE devices SET kind = 'mediaPlayer' WHERE ip_address = '192.168.1.40'")));
}

void devices(Shots &shots)
{
    // The empty variant runs first and skips fill, which shows the screen before any scan.
    for (const bool empty : {true, false}) {
        const QString prefix = empty ? QStringLiteral("devices-empty") : QStringLiteral("devices");
        Shots::forEachLook(prefix, [&shots, empty](const Shots::Look &look) {
            // Each look opens a fresh database in its own temporary directory, which is removed
            // when the lambda returns.
            QTemporaryDir dir;
            auto db = awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
            auto store = std::make_shared<PresenceStore>(db);
            if (!empty)
                fill(*db, *store);
            NetworkWatch watch(store);
            ShotOwnerNames names;
            // Host 40 gets an owner name, which the page reads through the OwnerNames pointer.
            names.names.insert(seen(40).mac, QStringLiteral("TV da sala"));
            DevicesPage page(watch, &names);
            QSignalSpy loaded(&page, &DevicesPage::reloaded);
            // Waits up to 5 s for the page's first reload; the shot is taken even if the wait
            // times out.
            loaded.wait(5000);
            shots.save(page, look.name, {pageWidth(look.width), 700});
        });
    }
}

[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("devices"), devices);

} // namespace
