// The list of every device ever seen, over a history file of its own: grid and cards, sorting,
// search, rename, mark as known and forget (confirmed), and the model under Qt's model tester.
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/identity/hardware_address.h"
#include "core/identity/identity_rules.h"
#include "core/identity/identity_texts.h"
#include "core/monitoring/known_devices_model.h"
#include "core/monitoring/network_watch.h"
#include "core/monitoring/owner_names.h"
#include "modules/devices/device_entry_card.h"
#include "modules/devices/devices_page.h"
#include "services/sweep_result.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/device_picture.h"
#include "shared/widgets/orvix_button.h"
#include "ui_test_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Lets DeviceKind travel through QTest data columns and QFETCH, which need it registered as a
// metatype.
Q_DECLARE_METATYPE(DeviceKind)

namespace {

const QString gateway = QStringLiteral("192.168.1.1");

// Builds a hardware address whose last byte is n in two upper-case hex digits: 10 gives a last
// byte of 0A, and 0x33 gives 33.
QString mac(int n)
{
    return QStringLiteral("02:18:00:00:00:%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}
// Pairs host n's address in the test subnet with mac(n), so addresses and hardware addresses line
// up by host number.
SeenDevice seen(int host)
{
    return {QStringLiteral("192.168.1.%1").arg(host), mac(host)};
}

// Owner names held in memory, as the identity store would keep them.
class MemoryOwnerNames : public OwnerNames
{
public:
    // Keyed by the hardware address exactly as the caller passes it; a key that is not set reads
    // as an empty name.
    QMap<QString, QString> names;
    // When set, setOwnerName throws before touching the map, so a failed save leaves the names
    // unchanged.
    bool fail = false;
    QString ownerNameOf(const QString &mac) const override { return names.value(mac); }
    QCoro::Task<> setOwnerName(QString mac, QString name) override
    {
        if (fail)
            throw std::runtime_error("disk full");
        // As the identity store does: a name that is empty once cleaned removes it.
        if (name.trimmed().isEmpty())
            names.remove(mac);
        else
            names.insert(mac, name.trimmed());
        co_return;
    }
};

// The dialog that names a device, while it is open.
QDialog *nameDialog(const QWidget &page)
{
    // Searches the descendants of the page's top-level window by object name; a dialog that is
    // found but hidden counts as closed.
    auto *dialog = page.window()->findChild<QDialog *>(QStringLiteral("deviceNameDialog"));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Walks the top-level widgets only, so it finds dialogs shown as separate windows, unlike
// nameDialog, which searches inside the page's window.
QDialog *openDialog(const QString &objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == objectName)
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestDevicesPage : public QObject
{
    Q_OBJECT

private:
    // Holds the English catalogue that I18n points at for the whole run; picturesAndNames swaps in
    // another one and then puts this one back.
    TranslationCatalogue m_catalogue;
    // A raw pointer made in init and deleted in cleanup, only after the database file inside it is
    // released.
    QTemporaryDir *m_dir = nullptr;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<PresenceStore> m_store;
    std::unique_ptr<NetworkWatch> m_watch;
    // Reset to an empty instance that does not fail before each test, because tests add names and
    // set fail.
    MemoryOwnerNames m_names;

    // Three scans: hosts 1, 9 and 10 first, then 1, 10 and 20 (9 left), named by the gateway.
    void seenThreeTimes()
    {
        awaitTask(m_store->recordScan({seen(1), seen(9), seen(10)}, gateway,
                                      QStringLiteral("2026-03-01T10:00:00.000")));
        awaitTask(
            m_store->recordScan({seen(1), seen(10)}, gateway, QStringLiteral("2026-03-02T10:00:00.000")));
        awaitTask(m_store->recordScan({seen(1), seen(10), seen(20)}, gateway,
                                      QStringLiteral("2026-03-03T10:00:00.000")));
        // The gateway row gets its hostname and maker written straight into the devices table,
        // since recordScan is given only address pairs here.
        awaitTask(
            m_db->execute(QStringLiteral("UPDATE devices SET hostname = 'Roteador', manufacturer = 'Acme' "
                                         "WHERE ip_address = '192.168.1.1'")));
    }
    // Builds, sizes and shows a page, then waits up to five seconds for its reloaded signal. In
    // these tests a width of 1200 gives the wide grid and 700 gives the cards.
    std::unique_ptr<DevicesPage> page(int width, OwnerNames *names, KnownDevicesModel::LastScan lastScan = {})
    {
        auto shown = std::make_unique<DevicesPage>(*m_watch, names, std::move(lastScan));
        shown->resize(width, 700);
        shown->show();
        QSignalSpy loaded(shown.get(), &DevicesPage::reloaded);
        loaded.wait(5000);
        return shown;
    }
    // Reads the addresses in the page's current shown order, which follows both sorting and
    // search.
    QStringList shownIps(const DevicesPage &shown)
    {
        QStringList ips;
        for (const KnownDevice &device : shown.shownDevices())
            ips << device.ip;
        return ips;
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        m_catalogue.load(QStringLiteral("en"));
        I18n::useCatalogue(&m_catalogue);
    }
    void cleanupTestCase() { I18n::useCatalogue(nullptr); }

    // Each test starts from a fresh database in a new temporary folder, with the three scans
    // already recorded.
    void init()
    {
        m_dir = new QTemporaryDir;
        m_db = awaitTask(AppDatabase::open(m_dir->filePath(QStringLiteral("lanorix.db"))));
        m_store = std::make_shared<PresenceStore>(m_db);
        m_watch = std::make_unique<NetworkWatch>(m_store);
        m_names = MemoryOwnerNames();
        seenThreeTimes();
    }
    // Releases things in the reverse order of creation: the watch, the store, the database, and
    // then the folder holding the file.
    void cleanup()
    {
        m_watch.reset();
        m_store.reset();
        m_db.reset();
        delete m_dir;
    }

    // QAbstractItemModelTester checks the model's signals and indices while rows are set, renamed
    // and cleared. The four rows are hosts 1, 9, 10 and 20 from the three scans.
    void theModelHoldsUp()
    {
        KnownDevicesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDevices(awaitTask(m_store->devices()));
        QCOMPARE(model.rowCount(), 4);
        // Changing the name source and then emptying the model must also keep the model consistent
        // under the tester.
        model.setOwnerName([](const QString &) { return QStringLiteral("x"); });
        model.setDevices({});
    }

    // Wide: a grid, the one seen last first (of those the same scan saw, the one that came last); a
    // click on a header sorts by it, addresses by number.
    void wideGridSortsAndSearches()
    {
        auto shown = page(1200, &m_names);
        QVERIFY(shown->isWide());
        QVERIFY(shown->table()->isVisible());
        // Host 20 comes first because only the third scan saw it, listed last there. Host 9 comes
        // last because only the first scan saw it.
        QCOMPARE(shownIps(*shown).first(), QStringLiteral("192.168.1.20"));
        QCOMPARE(shownIps(*shown).last(), QStringLiteral("192.168.1.9"));
        // Addresses sort by number, so host 9 comes before host 10; a text sort would put hosts 10
        // and 20 ahead of 9.
        shown->table()->sortByColumn(KnownDevicesModel::Address, Qt::AscendingOrder);
        QCOMPARE(shownIps(*shown),
                 (QStringList{QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.9"),
                              QStringLiteral("192.168.1.10"), QStringLiteral("192.168.1.20")}));
        // After the address sort, row 0 is the gateway, which seenThreeTimes gave a name and a
        // maker.
        const QModelIndex gatewayRow = shown->table()->model()->index(0, KnownDevicesModel::Name);
        QCOMPARE(gatewayRow.data().toString(), QStringLiteral("Roteador"));
        QCOMPARE(gatewayRow.siblingAtColumn(KnownDevicesModel::Maker).data().toString(),
                 QStringLiteral("Acme"));
        // First seen is the first scan's time, shown as day/month hours:minutes.
        QCOMPARE(gatewayRow.siblingAtColumn(KnownDevicesModel::FirstSeen).data().toString(),
                 QStringLiteral("01/03 10:00"));
        QCOMPARE(gatewayRow.siblingAtColumn(KnownDevicesModel::Online).data().toString(),
                 QStringLiteral("Online"));
        // Row 1 is host 9, which the last scan did not see.
        QCOMPARE(shown->table()->model()->index(1, KnownDevicesModel::Online).data().toString(),
                 QStringLiteral("Offline"));
        // The name cell carries a decoration icon.
        QVERIFY(
            !shown->table()->model()->index(0, KnownDevicesModel::Name).data(Qt::DecorationRole).isNull());

        // The search looks in every column, whatever the case.
        QTest::keyClicks(shown->searchField(), QStringLiteral("acme"));
        QCOMPARE(shownIps(*shown), QStringList{QStringLiteral("192.168.1.1")});
        // A lower-case hardware address still finds host 20, so matching ignores case and covers
        // the address column.
        shown->searchField()->setText(mac(20).toLower());
        QCOMPARE(shownIps(*shown), QStringList{QStringLiteral("192.168.1.20")});
        shown->searchField()->setText(QStringLiteral("nothing like it"));
        QVERIFY(shownIps(*shown).isEmpty());
        // With no match, a label says the search found nothing instead of leaving the grid
        // silently empty.
        QVERIFY(shown->findChild<QLabel *>(QStringLiteral("devicesEmpty"))->isVisible());
        QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("devicesEmpty"))->text(),
                 QStringLiteral("No device matches the search."));
    }

    // The actions wait for a selected device; the keyboard reaches all of them.
    void wideActionsFromTheKeyboard()
    {
        auto shown = page(1200, &m_names);
        // Nothing is selected yet, so the mark-as-known button starts disabled.
        QVERIFY(!shown->knownButton()->isEnabled());
        shown->searchField()->setFocus();
        // Down in the search field moves focus into the table and selects a row, which enables the
        // actions.
        QTest::keyClick(shown->searchField(), Qt::Key_Down);
        QVERIFY(shown->table()->hasFocus());
        QVERIFY(shown->knownButton()->isEnabled());
        // In the default order the first shown row is host 20; it is kept so the device can be
        // followed after its name and the order change.
        const KnownDevice first = shown->shownDevices().first();

        shown->knownButton()->click();
        // QTRY retries the store read until the asynchronous save lands.
        QTRY_VERIFY(awaitTask(m_store->devices()).first().markedKnown);
        // Once the selected device is known, the button's text flips to the opposite action.
        QTRY_COMPARE(shown->knownButton()->text(), QStringLiteral("Mark as not known"));
        QCOMPARE(shown->table()->model()->index(0, KnownDevicesModel::Known).data().toString(),
                 QStringLiteral("Known"));

        // F2 renames the selected device, in the dialog the home screen's cards open too.
        QTest::keyClick(shown->table(), Qt::Key_F2);
        QDialog *rename = nameDialog(*shown);
        QVERIFY(rename);
        auto *field = rename->findChild<QLineEdit *>(QStringLiteral("deviceNameField"));
        // It starts from the name the device goes by: none for the newest device, not the grid's
        // placeholder; nothing to remove yet.
        QCOMPARE(first.ip, QStringLiteral("192.168.1.20"));
        // An unnamed device's field starts empty, with its address only as the placeholder.
        QCOMPARE(field->text(), QString());
        QCOMPARE(field->placeholderText(), first.ip);
        QVERIFY(!rename->findChild<QPushButton *>(QStringLiteral("deviceNameRemove")));
        // Leading and trailing spaces are expected to be trimmed away before the name is stored.
        field->setText(QStringLiteral("  Living room router "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_names.names.value(first.mac), QStringLiteral("Living room router"));
        QTRY_COMPARE(shown->table()->model()->index(0, KnownDevicesModel::Name).data().toString(),
                     QStringLiteral("Living room router"));
        // Return saves, and the dialog closes after the save.
        QTRY_VERIFY(!nameDialog(*shown));

        // Named once, it can have its name taken away again.
        QTest::keyClick(shown->table(), Qt::Key_F2);
        // The assignment inside QTRY_VERIFY is retried until the reopened dialog appears; the
        // doubled parentheses mark it as intended.
        QTRY_VERIFY((rename = nameDialog(*shown)));
        QCOMPARE(rename->findChild<QLineEdit *>(QStringLiteral("deviceNameField"))->text(),
                 QStringLiteral("Living room router"));
        // The remove button exists only now that the device has a name, and it clears the stored
        // name.
        rename->findChild<QPushButton *>(QStringLiteral("deviceNameRemove"))->click();
        QTRY_VERIFY(!m_names.names.contains(first.mac));
        QTRY_COMPARE(shown->table()->model()->index(0, KnownDevicesModel::Name).data().toString(),
                     QStringLiteral("Unnamed device"));

        // Delete asks first; cancel keeps the device.
        QTest::keyClick(shown->table(), Qt::Key_Delete);
        QDialog *confirm = openDialog(QStringLiteral("forgetDevice"));
        QVERIFY(confirm);
        // Cancel leaves all four devices stored.
        confirm->findChild<QPushButton *>(QStringLiteral("forgetCancel"))->click();
        QCOMPARE(awaitTask(m_store->devices()).size(), 4);
        QTest::keyClick(shown->table(), Qt::Key_Delete);
        confirm = openDialog(QStringLiteral("forgetDevice"));
        QVERIFY(confirm);
        // The confirmation explains itself with at least one label.
        QVERIFY(confirm->findChildren<QLabel *>().size() > 0);
        confirm->findChild<QPushButton *>(QStringLiteral("forgetConfirm"))->click();
        // Confirming forgets the selected device, host 20, from both the view and the store.
        QTRY_COMPARE(shown->shownDevices().size(), 3);
        QCOMPARE(awaitTask(m_store->devices()).size(), 3);
        QVERIFY(!shownIps(*shown).contains(first.ip));
    }

    // Narrow: one card per device with its own buttons; the search narrows the cards too.
    void narrowCards()
    {
        // At 700 pixels wide and with no owner-name source, the page lays out cards and offers no
        // rename.
        auto shown = page(700, nullptr);
        QVERIFY(!shown->isWide());
        QCOMPARE(shown->cards().size(), 4);
        const DeviceEntryCard *gatewayCard = nullptr;
        // Finds the gateway card by its address, since the card order is not asserted here.
        for (const DeviceEntryCard *card : shown->cards()) {
            if (card->device().ip == gateway)
                gatewayCard = card;
        }
        QVERIFY(gatewayCard);
        QCOMPARE(gatewayCard->accessibleName(), QStringLiteral("Roteador"));
        QVERIFY(gatewayCard->lines().contains(QStringLiteral("Maker: Acme")));
        QVERIFY(gatewayCard->lines().contains(QStringLiteral("Hardware address: %1").arg(mac(1))));
        QVERIFY(gatewayCard->lines().contains(QStringLiteral("Online")));
        // Without owner names there is no rename.
        QVERIFY(!gatewayCard->renameButton());
        // The forget button's accessible description names the device, so a screen reader says
        // which device it would forget.
        QCOMPARE(gatewayCard->forgetButton()->accessibleDescription(), QStringLiteral("Roteador"));

        // Only host 20's address contains this text, so a single card remains.
        shown->searchField()->setText(QStringLiteral("192.168.1.2"));
        QCOMPARE(shown->cards().size(), 1);
        shown->cards().first()->knownButton()->click();
        // The card list rebuilds after the change, so the condition is retried until the one
        // remaining card shows the device as known.
        QTRY_VERIFY(shown->cards().size() == 1 && shown->cards().first()->device().markedKnown);
    }

    // A device seen for the first time in the last scan is new until it is marked as known.
    void markedKnownLosesItsNewMark()
    {
        // Builds a scan row in the column-keyed form that NetworkWatch::recordScan takes.
        const auto row = [](const QString &ip, const QString &mac) {
            return QVariantMap{{QStringLiteral("ip_address"), ip}, {QStringLiteral("mac_address"), mac}};
        };
        awaitTask(m_watch->recordScan(gateway, {row(QStringLiteral("192.168.1.1"), mac(1)),
                                                row(QStringLiteral("192.168.1.33"), mac(0x33))}));
        // Publishing the recorded scan is what makes host 0x33 new: the last scan is the first to
        // see it, and it carries one mark.
        m_watch->publishRecordedScan();
        QVERIFY(m_watch->isNew(mac(0x33)));
        QCOMPARE(m_watch->marksOf(QStringLiteral("192.168.1.33"), mac(0x33)).size(), 1);
        auto shown = page(1200, &m_names);
        // Five devices now: the four from seenThreeTimes plus host 0x33.
        QTRY_VERIFY(shown->shownDevices().size() == 5);
        // Selects the new device by its position in the shown order instead of assuming which row
        // it is in.
        shown->table()->selectRow(shownIps(*shown).indexOf(QStringLiteral("192.168.1.33")));
        shown->knownButton()->click();
        // Marking it known clears both its new state and its marks in the watch.
        QTRY_VERIFY(!m_watch->isNew(mac(0x33)));
        QVERIFY(m_watch->marksOf(QStringLiteral("192.168.1.33"), mac(0x33)).isEmpty());
    }

    // Each device shows the picture of its kind and goes by the name the home screen's cards give it:
    // as the last scan learned it when that scan saw the device, else as stored (after a restart, or
    // for a device that has left); the same in the grid and the cards, and the search finds it by it.
    void picturesAndNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("storedKind"); // the devices row's kind; empty: none stored
        QTest::addColumn<QString>("storedName"); // the devices row's hostname
        QTest::addColumn<int>("lastScanRole");   // how the last scan saw it; -1: it did not
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<DeviceKind>("kind");
        QTest::addColumn<QString>("name");
        const QString privateMac = mac(0x50);
        const QString brother = QStringLiteral("00:80:77:01:02:03");
        const int unseen = -1;
        const int other = int(DeviceRole::Other);
        const int thisPc = int(DeviceRole::ThisComputer);
        // One row per language checks the translated name of this computer when the last scan saw
        // it and nothing else is stored.
        for (const auto &[language, name] :
             {std::pair{"en", "This computer"}, {"pt", "Este computador"}, {"es", "Este equipo"}})
            QTest::addRow("this PC, seen by the last scan, %s", language)
                << QString::fromLatin1(language) << privateMac << QString() << QString() << thisPc
                << QStringList() << QString() << DeviceKind::ThisComputer << QString::fromUtf8(name);
        // Not seen by the last scan but stored with the thisComputer kind, the device still gets
        // the translated name, so a stored kind outlasts a restart.
        QTest::newRow("this PC, stored before a restart")
            << QStringLiteral("pt") << privateMac << QStringLiteral("thisComputer") << QString() << unseen
            << QStringList() << QString() << DeviceKind::ThisComputer << QStringLiteral("Este computador");
        // An owner name wins over the kind's name.
        QTest::newRow("this PC, named by its owner")
            << QStringLiteral("en") << privateMac << QStringLiteral("thisComputer") << QString() << thisPc
            << QStringList() << QStringLiteral("My desk") << DeviceKind::ThisComputer
            << QStringLiteral("My desk");
        // The last scan saw it in the gateway role, so it shows as a router, and the expected name
        // is the hostname seenThreeTimes stored on the gateway row, not its own empty one.
        QTest::newRow("the gateway, seen by the last scan")
            << QStringLiteral("en") << privateMac << QString() << QString() << int(DeviceRole::Gateway)
            << QStringList() << QString() << DeviceKind::Router << QStringLiteral("Roteador");
        // An IPP service heard by the last scan makes the device a printer, though it still has no
        // name.
        QTest::newRow("a printer the last scan heard")
            << QStringLiteral("en") << privateMac << QString() << QString() << other
            << QStringList{QStringLiteral("_ipp._tcp")} << QString() << DeviceKind::Printer
            << QStringLiteral("Unnamed device");
        // A stored kind and hostname are used when the last scan did not see the device.
        QTest::newRow("a television that has left")
            << QStringLiteral("en") << privateMac << QStringLiteral("mediaPlayer")
            << QStringLiteral("tv-sala") << unseen << QStringList() << QString() << DeviceKind::MediaPlayer
            << QStringLiteral("tv-sala");
        QTest::newRow("a phone stored, named by its owner")
            << QStringLiteral("es") << privateMac << QStringLiteral("phoneOrTablet")
            << QStringLiteral("android-1") << unseen << QStringList() << QStringLiteral("Móvil de Ana")
            << DeviceKind::PhoneOrTablet << QStringLiteral("Móvil de Ana");
        // With no kind stored, the hardware address's maker decides the kind and also supplies the
        // name.
        QTest::newRow("stored before kinds were: its maker tells")
            << QStringLiteral("en") << brother << QString() << QString() << unseen << QStringList()
            << QString() << DeviceKind::Printer << QStringLiteral("Brother industries, LTD.");
        // Nothing learned and nothing stored: the generic kind and the translated placeholder
        // name.
        QTest::newRow("nothing known")
            << QStringLiteral("pt") << privateMac << QString() << QString() << unseen << QStringList()
            << QString() << DeviceKind::Other << QStringLiteral("Dispositivo sem nome");
    }
    void picturesAndNames()
    {
        QFETCH(QString, language);
        QFETCH(QString, mac);
        QFETCH(QString, storedKind);
        QFETCH(QString, storedName);
        QFETCH(int, lastScanRole);
        QFETCH(QStringList, services);
        QFETCH(QString, owner);
        QFETCH(DeviceKind, kind);
        QFETCH(QString, name);
        TranslationCatalogue catalogue;
        catalogue.load(language);
        I18n::useCatalogue(&catalogue);
        // Puts the English catalogue back however the test ends, since a failed QCOMPARE returns
        // early.
        const auto english = qScopeGuard([this] { I18n::useCatalogue(&m_catalogue); });

        const QString ip = QStringLiteral("192.168.1.50");
        QVariantMap row{{QStringLiteral("ip_address"), ip},
                        {QStringLiteral("mac_address"), mac},
                        {QStringLiteral("hostname"), storedName}};
        // Leaving the kind key out models a row with no stored kind.
        if (!storedKind.isEmpty())
            row.insert(QStringLiteral("kind"), storedKind);
        // Recorded as a fourth scan, so host 50 is in the store with the row's hostname and kind.
        awaitTask(
            m_store->recordScan(QList<QVariantMap>{row}, gateway, QStringLiteral("2026-03-04T10:00:00.000")));
        if (!owner.isEmpty())
            m_names.names.insert(macKey(mac), owner);
        KnownDevicesModel::LastScan lastScan;
        // Only a device the last scan saw gets a lookup; otherwise the default-constructed
        // LastScan is passed.
        if (lastScanRole >= 0) {
            DeviceIdentity seen;
            seen.ip = ip;
            seen.mac = mac;
            seen.role = DeviceRole(lastScanRole);
            seen.maker = Maker::of(mac);
            seen.facts.services = services;
            // The lookup answers only for host 50's address; every other address gets nothing, as
            // if the last scan had not seen it.
            lastScan = [seen](const QString &address) {
                return address == seen.ip ? std::optional(seen) : std::nullopt;
            };
        }
        auto shown = page(1200, &m_names, lastScan);

        // The search finds it by the name it shows.
        shown->searchField()->setText(name.toUpper());
        const int at = shownIps(*shown).indexOf(ip);
        QVERIFY(at >= 0);
        const QModelIndex cell = shown->table()->model()->index(at, KnownDevicesModel::Name);
        QCOMPARE(cell.data().toString(), name);
        // Renders the expected picture at the given size and pixel ratio in the text colour, so
        // images can be compared pixel for pixel.
        const auto pictureOf = [kind](int size, qreal ratio) {
            return AppIcons::pixmap(DevicePicture::iconOf(kind), SurfaceColors::text(), size, ratio)
                .toImage();
        };
        const QIcon icon = qvariant_cast<QIcon>(cell.data(Qt::DecorationRole));
        // The grid's icon is compared at 20 pixels and a ratio of 1.
        QCOMPARE(icon.pixmap(QSize(20, 20), 1.0).toImage(), pictureOf(20, 1.0));

        const DeviceEntryCard *card = nullptr;
        for (const DeviceEntryCard *candidate : shown->cards()) {
            if (candidate->device().ip == ip)
                card = candidate;
        }
        QVERIFY(card);
        QCOMPARE(card->accessibleName(), name);
        QCOMPARE(card->lines().first(), name);
        const auto *picture = card->findChild<QLabel *>(QStringLiteral("devicePicture"));
        QCOMPARE(picture->accessibleName(), IdentityTexts::kindName(kind));
        // The card's picture is 32 pixels at the label's own device pixel ratio, so the comparison
        // holds on high-density screens.
        QCOMPARE(picture->pixmap().toImage(), pictureOf(32, picture->devicePixelRatioF()));
    }

    // A name that cannot be stored is said in the dialog, which stays open to try again.
    void aFailedRenameSaysSo()
    {
        // Every save throws from here on.
        m_names.fail = true;
        auto shown = page(1200, &m_names);
        // Opens the rename dialog directly, without the keyboard path.
        shown->rename(shown->shownDevices().first());
        QDialog *rename = nameDialog(*shown);
        QVERIFY(rename);
        rename->findChild<QLineEdit *>(QStringLiteral("deviceNameField"))->setText(QStringLiteral("Hall"));
        rename->findChild<QPushButton *>(QStringLiteral("deviceNameSave"))->click();
        auto *error = rename->findChild<QLabel *>(QStringLiteral("deviceNameError"));
        QTRY_VERIFY(error->isVisible());
        // The error label shows the catalogue's not-saved text, the dialog stays up, and Save is
        // enabled again for another try.
        QCOMPARE(error->text(), I18n::t(QStringLiteral("deviceNameNotSaved")));
        QVERIFY(rename->isVisible());
        QVERIFY(rename->findChild<QPushButton *>(QStringLiteral("deviceNameSave"))->isEnabled());
        // The throwing save left no name behind.
        QVERIFY(m_names.names.isEmpty());
    }
};

QTEST_MAIN(TestDevicesPage)
#include "tst_devices_page.moc"
