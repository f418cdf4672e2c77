#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/i18n/i18n.h"
#include "core/security/encryption_helper.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "memory_secure_storage.h"
#include "modules/history/history_card_list.h"
#include "modules/history/history_page.h"
#include "modules/history/history_section.h"
#include "modules/history/recurrence_bar_chart.h"
#include "modules/history/single_line_history_chart.h"
#include "private_home.h"
#include "recording_launcher.h"
#include "shared/widgets/app_alert_dialog.h"
#include "shared/widgets/grid_factory.h"
#include "shared/widgets/history_line_chart.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/information_card.h"
#include "shared/widgets/success_dialog.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A real database and settings controller in a temporary folder.
struct Store
{
    QTemporaryDir dir;
    std::shared_ptr<NetworkStatsDao> stats;
    std::shared_ptr<ScanHistoryDao> scans;
    std::shared_ptr<AppSettingsController> settings;

    Store()
    {
        auto db = awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
        stats = std::make_shared<NetworkStatsDao>(db);
        scans = std::make_shared<ScanHistoryDao>(db);
        auto preferences = std::make_shared<PreferencesService>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("preferences.ini")),
                                        QSettings::IniFormat),
            std::make_shared<EncryptionHelper>(std::make_unique<MemorySecureStorage>()));
        settings = std::make_shared<AppSettingsController>(preferences, stats, scans,
                                                           std::make_shared<DevicesDao>(db));
    }

    void addSpeed(int count)
    {
        for (int i = 0; i < count; ++i) {
            NetworkStat stat;
            stat.date = QStringLiteral("2026-12-%1T09:05:00.000").arg(10 + i, 2, 10, QLatin1Char('0'));
            stat.createdAt = stat.date;
            stat.downloadSpeed = 95.5 + i;
            stat.uploadSpeed = 10;
            stat.ping = 12;
            awaitTask(stats->insertStat(stat));
        }
    }

    void addScans(int count, const QString &ips = QStringLiteral("10.0.0.1,10.0.0.7"))
    {
        for (int i = 0; i < count; ++i)
            awaitTask(scans->insert({{QStringLiteral("date"), QStringLiteral("2026-12-14T09:05:00.000")},
                                     {QStringLiteral("ips"), ips}}));
    }
};

QDialog *openDialog(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget);
            dialog && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
            return dialog;
    return nullptr;
}

void closeDialogs()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            dialog->reject();
}

QString cell(GridFactory *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

class TestHistoryPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<Store> m_store;
    RecordingLauncher m_launcher;

    std::unique_ptr<HistoryPage> open(int width)
    {
        auto page = std::make_unique<HistoryPage>(m_store->settings, m_launcher);
        page->resize(width, 900);
        page->show();
        awaitTask(page->loadHistory());
        return page;
    }

private slots:
    void initTestCase() { prepareUiTest(); }
    void init() { m_store = std::make_unique<Store>(); }
    void cleanup()
    {
        closeDialogs();
        m_store.reset();
        m_launcher.opened.clear();
    }

    void states_data()
    {
        QTest::addColumn<int>("speedTests");
        QTest::addColumn<int>("scans");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing stored: the empty state alone") << 0 << 0 << true;
        QTest::newRow("scans only") << 0 << 2 << false;
        QTest::newRow("speed tests only") << 3 << 0 << false;
        QTest::newRow("both") << 3 << 2 << false;
    }

    void states()
    {
        QFETCH(int, speedTests);
        QFETCH(int, scans);
        QFETCH(bool, empty);
        m_store->addSpeed(speedTests);
        m_store->addScans(scans);
        auto page = open(1280);
        QCOMPARE(page->isEmptyStateShown(), empty);
        if (empty)
            return;
        QCOMPARE(page->speedSection()->grid()->model()->rowCount(), speedTests);
        QCOMPARE(page->scanSection()->grid()->model()->rowCount(), scans);
        QCOMPARE(page->speedCharts()->isVisibleTo(page.get()), speedTests > 0);
        QCOMPARE(page->scanCharts()->isVisibleTo(page.get()), scans > 0);
        // Both chart cards start closed.
        QVERIFY(page->downloadChart()->card()->isHide());
        QVERIFY(page->recurrenceChart()->card()->isHide());
    }

    void layoutAt900_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("900: grids, charts side by side, tips panel") << 900 << true;
        QTest::newRow("899: cards, charts stacked, tips dialog") << 899 << false;
    }

    void layoutAt900()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        m_store->addSpeed(2);
        m_store->addScans(1);
        auto page = open(width);
        QCOMPARE(page->isWide(), wide);
        for (HistorySection *section : {page->speedSection(), page->scanSection()}) {
            QCOMPARE(section->grid()->isVisibleTo(page.get()), wide);
            QCOMPARE(section->cards()->isVisibleTo(page.get()), !wide);
        }
        auto *row = qobject_cast<QBoxLayout *>(page->speedCharts()->layout());
        QCOMPARE(row->direction(), wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        QTest::mouseClick(page->tipsButton(), Qt::LeftButton);
        QCOMPARE(page->tipsShown(), wide);
        QCOMPARE(openDialog(QStringLiteral("customDialog")) != nullptr, !wide);
    }

    void gridCells()
    {
        m_store->addSpeed(1);
        m_store->addScans(1);
        auto page = open(1280);
        GridFactory *speed = page->speedSection()->grid();
        QCOMPARE(speed->model()->columnCount(), 4);
        QCOMPARE(speed->model()->headerData(0, Qt::Horizontal).toString(), I18n::t(QStringLiteral("date")));
        QCOMPARE((QStringList{cell(speed, 0, 0), cell(speed, 0, 1), cell(speed, 0, 2), cell(speed, 0, 3)}),
                 (QStringList{QStringLiteral("10/12 09:05"), QStringLiteral("12"), QStringLiteral("95.50 MB"),
                              QStringLiteral("10.00 MB")}));
        GridFactory *scan = page->scanSection()->grid();
        QCOMPARE(scan->model()->headerData(2, Qt::Horizontal).toString(), I18n::t(QStringLiteral("ipList")));
        // The time shows once.
        QCOMPARE((QStringList{cell(scan, 0, 0), cell(scan, 0, 1), cell(scan, 0, 2)}),
                 (QStringList{QStringLiteral("14/12 09:05"), QStringLiteral("2"),
                              QStringLiteral("10.0.0.1,10.0.0.7")}));
        QCOMPARE(scan->view()->verticalHeader()->model()->headerData(0, Qt::Vertical).toInt(), 1);
        QVERIFY(scan->view()->columnWidth(2) >= 460);
        QCOMPARE(page->recurrenceChart()->bars().size(), 2);
    }

    // Collapsing a section hides its table only; the charts below stay.
    void toggleHidesOnlyTheTable()
    {
        m_store->addSpeed(2);
        auto page = open(1280);
        HistorySection *section = page->speedSection();
        QCOMPARE(section->toggleButton()->toolTip(), I18n::t(QStringLiteral("hide")));
        QTest::mouseClick(section->toggleButton(), Qt::LeftButton);
        QVERIFY(!section->grid()->isVisibleTo(page.get()));
        QVERIFY(page->speedCharts()->isVisibleTo(page.get()));
        QCOMPARE(section->toggleButton()->toolTip(), I18n::t(QStringLiteral("show")));
    }

    void deleteFlow_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("narrow card, yes deletes") << false << true;
        QTest::newRow("narrow card, close keeps") << false << false;
        QTest::newRow("wide grid Delete key, yes deletes") << true << true;
    }

    void deleteFlow()
    {
        QFETCH(bool, wide);
        QFETCH(bool, confirm);
        m_store->addScans(2);
        auto page = open(wide ? 1280 : 880);
        HistorySection *section = page->scanSection();
        const qint64 firstId = page->scanRecords().first().value(QStringLiteral("id")).toLongLong();
        if (wide) {
            QTableView *view = section->grid()->view();
            view->setFocus();
            view->selectRow(0);
            QTest::keyClick(view, Qt::Key_Delete);
        } else {
            HistoryCardList *cards = section->cards();
            // The cards are laid out a batch at a time.
            QTRY_VERIFY(!cards->visualRect(cards->model()->index(0, 0)).isEmpty());
            const QRect card = cards->visualRect(cards->model()->index(0, 0));
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, card.center());
        }
        // The dialog deletes itself once closed.
        QPointer<QDialog> dialog = openDialog(QStringLiteral("deleteRecordDialog"));
        QVERIFY(dialog);
        if (confirm) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("deleteRecordYes")),
                              Qt::LeftButton);
            QTRY_COMPARE(page->scanRecords().size(), 1);
            QVERIFY(page->scanRecords().first().value(QStringLiteral("id")).toLongLong() != firstId);
            QCOMPARE(section->grid()->model()->rowCount(), 1);
            QTRY_VERIFY(!dialog || !dialog->isVisible());
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("customDialogClose")),
                              Qt::LeftButton);
            QVERIFY(!openDialog(QStringLiteral("deleteRecordDialog")));
            QCOMPARE(awaitTask(m_store->scans->getAll()).size(), 2);
        }
    }

    // A screen reader reaches each painted card as a list item that says what the card shows, and
    // its press action asks for the record to be deleted, as a click does. Once the record is gone,
    // so is its item.
    void cardsForScreenReaders_data()
    {
        QTest::addColumn<bool>("speed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("speed test") << true << QStringLiteral("speedHistoryTitle")
                                    << QStringLiteral(
                                           "10/12 09:05: Ping 12, Download 95.50 MB, Upload 10.00 MB");
        QTest::newRow("scan") << false << QStringLiteral("scanHistoryTitle")
                              << QStringLiteral(
                                     "14/12 09:05: Dispositivos 2, IPs Encontrados: 10.0.0.1, 10.0.0.7");
    }

    void cardsForScreenReaders()
    {
        QFETCH(bool, speed);
        QFETCH(QString, title);
        QFETCH(QString, spoken);
        m_store->addSpeed(1);
        m_store->addScans(1);
        auto page = open(880);
        HistorySection *section = speed ? page->speedSection() : page->scanSection();
        HistoryCardList *cards = section->cards();
        QTRY_VERIFY(!cards->visualRect(cards->model()->index(0, 0)).isEmpty());

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(cards);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), I18n::t(title));
        // The section's buttons are named alike in both sections; the title tells them apart.
        for (const char *button : {"exportCsvButton", "exportPdfButton", "toggleSectionButton"})
            QCOMPARE(section->findChild<QWidget *>(QLatin1String(button))->accessibleDescription(),
                     I18n::t(title));
        QCOMPARE(list->childCount(), 1);
        QAccessibleInterface *card = list->child(0);
        QVERIFY(card);
        QCOMPARE(list->child(0), card);
        QCOMPARE(list->indexOfChild(card), 0);
        QCOMPARE(card->parent(), list);
        QCOMPARE(card->role(), QAccessible::ListItem);
        QCOMPARE(card->text(QAccessible::Name), spoken);
        QVERIFY(!card->state().offscreen);
        const QRect onScreen(cards->viewport()->mapToGlobal(QPoint(0, 0)), cards->viewport()->size());
        QVERIFY(onScreen.contains(card->rect().center()));
        QCOMPARE(list->childAt(card->rect().center().x(), card->rect().center().y()), card);

        QAccessibleActionInterface *actions = card->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(openDialog(QStringLiteral("deleteRecordDialog")));
        QTest::mouseClick(openDialog(QStringLiteral("deleteRecordDialog"))
                              ->findChild<QPushButton *>(QStringLiteral("deleteRecordYes")),
                          Qt::LeftButton);
        QTRY_COMPARE(list->childCount(), 0);
        QVERIFY(!card->isValid());
        QVERIFY(!list->child(0));
        QCOMPARE(speed ? awaitTask(m_store->stats->latestStats()).size()
                       : awaitTask(m_store->scans->getAll()).size(),
                 0);
    }

    // Success: the file is in the downloads folder and the notice's action opens it. A folder that
    // cannot be made: the error notice.
    void exportNotices_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("csv") << false << false;
        QTest::newRow("pdf") << true << false;
        QTest::newRow("csv, no downloads folder") << false << true;
    }

    void exportNotices()
    {
        QFETCH(bool, pdf);
        QFETCH(bool, blocked);
        m_store->addScans(1);
        auto page = open(1280);
        const QString downloads = QDir::home().filePath(QStringLiteral("Downloads"));
        QDir(downloads).removeRecursively();
        QFile::remove(downloads);
        if (blocked) {
            // A file where the folder should be.
            QFile file(downloads);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        awaitTask(page->exportHistory(HistoryPage::Kind::Scan,
                                      pdf ? HistoryPage::Format::Pdf : HistoryPage::Format::Csv));
        if (blocked) {
            QVERIFY(page->findChild<AppAlertDialog *>());
            QVERIFY(!page->findChild<SuccessDialog *>());
            QFile::remove(downloads);
            return;
        }
        const QString path = QDir(downloads).filePath(
            QStringLiteral("historico_scan_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
            (pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv")));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        if (!pdf) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(),
                     QByteArray("Data e Hora,Lista de IPs\r\n14/12 09:05,\"10.0.0.1,10.0.0.7\""));
        }
        auto *notice = page->findChild<SuccessDialog *>();
        QVERIFY(notice);
        auto *action = notice->findChild<QWidget *>(QStringLiteral("successDialogAction"));
        QVERIFY(action);
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }
};

LANORIX_UI_TEST_MAIN(TestHistoryPage)
#include "tst_history_page.moc"
