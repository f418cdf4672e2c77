/*
 * Drives the history page over a real database in a temporary folder. It checks which of the
 * empty, loaded and failed states shows, the split between the wide grid and the narrow cards at
 * 900 pixels, grid cells and header widths, and collapsing a section. It deletes records by key,
 * click, screen-reader action or direct call, pages as the views scroll, and picks up live
 * updates. It also covers CSV, PDF and JSON exports with their notices and cancellation. init
 * gives each test a fresh Store, and open() builds and shows a page, waits until it has loaded or
 * shown its failure, then awaits the charts. cleanup rejects any dialog still visible before the
 * store goes, and clears the launcher's list of opened URLs.
 */
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"
#include "core/history/scan_table_model.h"
#include "core/history/speed_test_table_model.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "modules/history/history_card_list.h"
#include "modules/history/history_page.h"
#include "modules/history/history_section.h"
#include "modules/history/recurrence_bar_chart.h"
#include "modules/history/single_line_history_chart.h"
#include "private_home.h"
#include "recording_launcher.h"
#include "sample_latency.h"
#include "shared/widgets/app_alert_dialog.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/grid_factory.h"
#include "shared/widgets/history_line_chart.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/information_card.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/passage_label.h"
#include "shared/widgets/success_dialog.h"
#include "shared/widgets/task_progress_row.h"
#include "shared/widgets/tips_panel.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A real database and history store in a temporary folder.
struct Store
{
    // Declared first, so the folder exists before the database is opened in it and is destroyed
    // only after the members below it.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<NetworkStatsDao> stats;
    std::shared_ptr<ScanHistoryDao> scans;
    std::shared_ptr<HistoryStore> history;

    Store()
    {
        db = awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
        stats = std::make_shared<NetworkStatsDao>(db);
        scans = std::make_shared<ScanHistoryDao>(db);
        // The history store reads both record tables through the two DAOs and is also given the
        // database itself.
        history = std::make_shared<HistoryStore>(stats, scans, db);
    }

    // One a day from 10/12; with `latency`, the newest has latency figures (graded D).
    void addSpeed(int count, bool latency = false)
    {
        // Row i is dated i days after the first day, at 09:05, with a download of 95.5 + i; for a
        // count of 3 the downloads are 95.5, 96.5 and 97.5, the newest being the highest.
        for (int i = 0; i < count; ++i) {
            NetworkStat stat;
            stat.date = QStringLiteral("2026-12-%1T09:05:00.000").arg(10 + i, 2, 10, QLatin1Char('0'));
            stat.createdAt = stat.date;
            stat.downloadSpeed = 95.5 + i;
            stat.uploadSpeed = 10;
            stat.ping = 12;
            // Only the newest row gets the sample latency report, so the other rows check empty
            // latency cells.
            if (latency && i == count - 1)
                stat.latency = sampleLatencyReport();
            awaitTask(stats->insertStat(stat));
        }
    }

    // Reading the speed tests fails while their table is out of the way.
    void breakSpeedTests(bool broken)
    {
        // Renaming the table away makes every read of speed tests fail; renaming it back restores
        // the data untouched.
        awaitTask(
            db->execute(broken ? QStringLiteral("ALTER TABLE network_stats RENAME TO network_stats_away")
                               : QStringLiteral("ALTER TABLE network_stats_away RENAME TO network_stats")));
    }

    void addScans(int count, const QString &ips = QStringLiteral("10.0.0.1,10.0.0.7"))
    {
        // Every row shares one time and one address list, so tests tell them apart by id alone.
        for (int i = 0; i < count; ++i)
            awaitTask(scans->insert({{QStringLiteral("date"), QStringLiteral("2026-12-14T09:05:00.000")},
                                     {QStringLiteral("ips"), ips}}));
    }

    // Many scans at once, a minute apart (id 1 the oldest).
    void addManyScans(int count)
    {
        // A recursive CTE counts i from 0 to count - 1 and inserts every row in one statement,
        // with count bound as its only parameter. Row i is i minutes after the base time and lists
        // host 1 plus host i mod 250 + 2, so row 0 lists host 2 and row 249 lists host 251.
        awaitTask(db->execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                "INSERT INTO scan_history (date, ips) SELECT strftime('%Y-%m-%dT%H:%M:%S.000', "
                "'2026-01-01', '+' || i || ' minutes'), '10.0.0.1,10.0.0.' || (i % 250 + 2) FROM n"),
            {count}));
    }
};

// An empty name matches any visible top-level dialog; otherwise the object name must match too.
QDialog *openDialog(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget);
            dialog && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
            return dialog;
    return nullptr;
}

// Rejects every visible top-level dialog so none of them carries over into the next test.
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

qint64 idAt(HistoryTableModel *model, int row)
{
    // Reads a row's record id through IdRole on column 0; tests use it to follow a record across
    // deletions and paging.
    return model->index(row, 0).data(HistoryTableModel::IdRole).toLongLong();
}

} // namespace

class TestHistoryPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<Store> m_store;
    // Shared across tests; cleanup clears its list of opened URLs.
    RecordingLauncher m_launcher;

    std::unique_ptr<HistoryPage> open(int width)
    {
        auto page = std::make_unique<HistoryPage>(m_store->history, m_launcher);
        page->resize(width, 900);
        page->show();
        // QTRY_VERIFY returns from the enclosing function on failure, so it sits in an immediately
        // called lambda that returns void, while open() returns a page.
        [&page] { QTRY_VERIFY(page->hasLoaded() || page->isLoadFailureShown()); }();
        // Awaiting the charts means every test sees them built, not still loading.
        awaitTask(page->loadCharts());
        return page;
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        I18n::catalogue().load(QStringLiteral("en"));
    }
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
        // With no records at all, only the empty state shows, and the rest of the test is skipped.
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
        // Each chart group is visible only when its kind has records; isVisibleTo ignores whether
        // the page itself is on screen.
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
        // 900 is the first wide width, and 899 the last narrow one.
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
        // Wide lays the chart row out left to right; narrow stacks it.
        QCOMPARE(row->direction(), wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // The tips button shows a panel when wide and opens a separate dialog when narrow.
        QTest::mouseClick(page->tipsButton(), Qt::LeftButton);
        QCOMPARE(page->tipsShown(), wide);
        // The tips panel and help dialog of every screen, with this screen's help text.
        QDialog *dialog = openDialog(QStringLiteral("tipsDialog"));
        QCOMPARE(dialog != nullptr, !wide);
        // Whichever form appeared must carry this screen's description title.
        QWidget *tips = wide ? static_cast<QWidget *>(page->tipsPanel()) : dialog;
        QVERIFY(tips->isVisible());
        QVERIFY(tips->findChild<PassageLabel *>()->text().contains(
            I18n::t(QStringLiteral("historyDescriptionTitle"))));
    }

    void gridCells()
    {
        m_store->addSpeed(1);
        m_store->addScans(1);
        auto page = open(1280);
        GridFactory *speed = page->speedSection()->grid();
        // One row with no latency: date, ping, download and upload, then empty latency cells.
        QCOMPARE(speed->model()->columnCount(), int(SpeedTestTableModel::ColumnCount));
        QCOMPARE(speed->model()->headerData(0, Qt::Horizontal).toString(), I18n::t(QStringLiteral("date")));
        QStringList cells;
        for (int column = 0; column < SpeedTestTableModel::ColumnCount; ++column)
            cells << cell(speed, 0, column);
        // A test stored without latency figures leaves their cells empty.
        QCOMPARE(cells, (QStringList{QStringLiteral("10/12 09:05"), QStringLiteral("12"),
                                     QStringLiteral("95.50 Mbps"), QStringLiteral("10.00 Mbps")} +
                         QStringList(SpeedTestTableModel::ColumnCount - 4)));
        // Every column stays readable at the narrowest wide layout: no header is cut.
        page->resize(900, 800);
        // Processing events lets the header resize its sections to the 900 pixel layout before
        // they are measured.
        QApplication::processEvents();
        const QHeaderView *header = speed->view()->horizontalHeader();
        for (int column = 0; column < SpeedTestTableModel::ColumnCount; ++column) {
            const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
            // Each header section must fit its title's text width plus 16 pixels of room; a
            // failure message names the column.
            QVERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(title) + 16,
                     qPrintable(title));
        }
        GridFactory *scan = page->scanSection()->grid();
        QCOMPARE(scan->model()->headerData(2, Qt::Horizontal).toString(), I18n::t(QStringLiteral("ipList")));
        // The time shows once.
        QCOMPARE((QStringList{cell(scan, 0, 0), cell(scan, 0, 1), cell(scan, 0, 2)}),
                 (QStringList{QStringLiteral("14/12 09:05"), QStringLiteral("2"),
                              QStringLiteral("10.0.0.1,10.0.0.7")}));
        // The vertical header numbers rows from 1.
        QCOMPARE(scan->view()->verticalHeader()->model()->headerData(0, Qt::Vertical).toInt(), 1);
        // The address list column is at least 460 pixels wide.
        QVERIFY(scan->view()->columnWidth(2) >= 460);
        // One bar per distinct address across the stored scans: here the one scan found two.
        QCOMPARE(page->recurrenceChart()->bars().size(), 2);
    }

    // Collapsing a section hides its table only; the charts below stay.
    void toggleHidesOnlyTheTable()
    {
        m_store->addSpeed(2);
        auto page = open(1280);
        HistorySection *section = page->speedSection();
        // The tooltip says what the button does next: hide while the table is shown, show once it
        // is collapsed.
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
        // 880 is below the 900 threshold, so the page uses cards.
        auto page = open(wide ? 1280 : 880);
        HistorySection *section = page->scanSection();
        // Row 0's id is kept to check that it was the record removed.
        const qint64 firstId = idAt(page->scanModel(), 0);
        if (wide) {
            QTableView *view = section->grid()->view();
            view->setFocus();
            // Row 0 is selected in the focused view before Delete is pressed.
            view->selectRow(0);
            QTest::keyClick(view, Qt::Key_Delete);
        } else {
            HistoryCardList *cards = section->cards();
            // The cards are laid out a batch at a time.
            QTRY_VERIFY(!cards->visualRect(cards->model()->index(0, 0)).isEmpty());
            const QRect card = cards->visualRect(cards->model()->index(0, 0));
            // Clicks the centre of the first card in viewport coordinates, which asks to delete
            // that record.
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, card.center());
        }
        // The dialog deletes itself once closed.
        QPointer<QDialog> dialog = openDialog(QStringLiteral("deleteRecordDialog"));
        // QPointer turns null if the dialog deletes itself, so the later checks on it never touch
        // a deleted object.
        QVERIFY(dialog);
        if (confirm) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("deleteRecordYes")),
                              Qt::LeftButton);
            // The row that survives is the second scan, and the grid over the same model agrees.
            QTRY_COMPARE(page->scanModel()->rowCount(), 1);
            QVERIFY(idAt(page->scanModel(), 0) != firstId);
            QCOMPARE(section->grid()->model()->rowCount(), 1);
            // Once the deletion is done, the dialog is either gone or hidden.
            QTRY_VERIFY(!dialog || !dialog->isVisible());
        } else {
            // The dialog's close button dismisses it and both scans stay in the store.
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
        QTest::addColumn<bool>("latency");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("spoken");
        // Stored before latency was measured: no latency rows at all, rather than zeros.
        QTest::newRow("speed test") << true << false << QStringLiteral("speedHistoryTitle")
                                    << QStringLiteral(
                                           "10/12 09:05: Ping 12, Download 95.50 Mbps, Upload 10.00 Mbps");
        QTest::newRow("speed test with latency figures")
            << true << true << QStringLiteral("speedHistoryTitle")
            << QStringLiteral(
                   "10/12 09:05: Ping 12, Download 95.50 Mbps, Upload 10.00 Mbps, Idle latency 13.8 ms, "
                   "Jitter 1.4 ms, Latency while downloading 318 ms, 9 in 10 below 472 ms, Latency "
                   "while uploading 96.2 ms, 9 in 10 below 141 ms, 2 of 58 samples failed, Latency "
                   "grade D");
        QTest::newRow("scan") << false << false << QStringLiteral("scanHistoryTitle")
                              << QStringLiteral(
                                     "14/12 09:05: Dispositivos 2, IPs Encontrados: 10.0.0.1, 10.0.0.7");
    }

    void cardsForScreenReaders()
    {
        QFETCH(bool, speed);
        QFETCH(bool, latency);
        QFETCH(QString, title);
        QFETCH(QString, spoken);
        // Both kinds of record are stored, so neither section is empty; each row inspects only one
        // of them.
        m_store->addSpeed(1, latency);
        m_store->addScans(1);
        auto page = open(880);
        HistorySection *section = speed ? page->speedSection() : page->scanSection();
        HistoryCardList *cards = section->cards();
        // Waits until the first card is laid out, since the list lays cards out in batches.
        QTRY_VERIFY(!cards->visualRect(cards->model()->index(0, 0)).isEmpty());

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(cards);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), I18n::t(title));
        // The section's buttons are named alike in both sections; the title tells them apart.
        for (const char *button :
             {"exportCsvButton", "exportPdfButton", "exportJsonButton", "toggleSectionButton"})
            QCOMPARE(section->findChild<QWidget *>(QLatin1String(button))->accessibleDescription(),
                     I18n::t(title));
        // One record gives one accessible child; asking twice must return the same interface
        // object, and its parent and index must agree with it.
        QCOMPARE(list->childCount(), 1);
        QAccessibleInterface *card = list->child(0);
        QVERIFY(card);
        QCOMPARE(list->child(0), card);
        QCOMPARE(list->indexOfChild(card), 0);
        QCOMPARE(card->parent(), list);
        QCOMPARE(card->role(), QAccessible::ListItem);
        QCOMPARE(card->text(QAccessible::Name), spoken);
        // The card is on screen, and childAt maps its rectangle's centre back to it, so
        // hit-testing by position works.
        QVERIFY(!card->state().offscreen);
        const QRect onScreen(cards->viewport()->mapToGlobal(QPoint(0, 0)), cards->viewport()->size());
        QVERIFY(onScreen.contains(card->rect().center()));
        QCOMPARE(list->childAt(card->rect().center().x(), card->rect().center().y()), card);

        QAccessibleActionInterface *actions = card->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The press action opens the same delete confirmation that a click does.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(openDialog(QStringLiteral("deleteRecordDialog")));
        QTest::mouseClick(openDialog(QStringLiteral("deleteRecordDialog"))
                              ->findChild<QPushButton *>(QStringLiteral("deleteRecordYes")),
                          Qt::LeftButton);
        // After the deletion the list has no children, and the old card interface reports itself
        // invalid.
        QTRY_COMPARE(list->childCount(), 0);
        QVERIFY(!card->isValid());
        QVERIFY(!list->child(0));
        // The record is gone from the store for its own kind.
        QCOMPARE(speed ? awaitTask(m_store->stats->latestStats()).size()
                       : awaitTask(m_store->scans->getAll()).size(),
                 0);
    }

    // A history that cannot be read is not shown as an empty one: the failure is said, with its
    // text, and the retry shows the records once they can be read.
    void failedLoadOffersARetry()
    {
        m_store->addSpeed(2);
        // Two speed tests exist, but their table is renamed away, so loading fails instead of
        // finding nothing.
        m_store->breakSpeedTests(true);
        auto page = open(1280);
        QVERIFY(page->isLoadFailureShown());
        QVERIFY(!page->isEmptyStateShown());
        auto *details = page->findChild<QLabel *>(QStringLiteral("historyLoadErrorDetails"));
        QVERIFY(details && details->isVisible());
        // The details carry the database's error text, which names the missing table; on failure,
        // the message shows that text.
        QVERIFY2(details->text().contains(QStringLiteral("network_stats")), qPrintable(details->text()));
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("historyLoadErrorText"))->isVisible());
        QCOMPARE(page->retryButton()->text(), I18n::t(QStringLiteral("tryAgain")));
        QVERIFY(page->retryButton()->isVisible());

        // Still unreadable: the failure stays.
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        // A fixed wait gives the retry time to fail again; the state is then checked once.
        QTest::qWait(200);
        QVERIFY(page->isLoadFailureShown());

        m_store->breakSpeedTests(false);
        // Space on the focused retry button triggers it as a click would.
        QTest::keyClick(page->retryButton(), Qt::Key_Space);
        QTRY_VERIFY(!page->isLoadFailureShown());
        // Both speed tests show once the table is back.
        QCOMPARE(page->speedSection()->grid()->model()->rowCount(), 2);
    }

    // Deleting a record far down the rows read so far keeps the view where it was: the rows above
    // stay in place and the row below moves up into the deleted one's place, in both layouts.
    void deletionKeepsTheViewWhereItWas_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide grid") << true;
        QTest::newRow("narrow cards") << false;
    }

    void deletionKeepsTheViewWhereItWas()
    {
        QFETCH(bool, wide);
        // Three pages of scans, so the model starts with one page and loads more as the view
        // scrolls.
        m_store->addManyScans(3 * HistoryTableModel::pageSize);
        auto page = open(wide ? 1280 : 880);
        HistorySection *section = page->scanSection();
        QAbstractItemView *view =
            wide ? static_cast<QAbstractItemView *>(section->grid()->view()) : section->cards();
        // The cards are laid out in batches: every row has its place once the last one has.
        const auto laidOut = [&] {
            // True once the last loaded row has a valid rectangle, which means every row has its
            // place.
            const int last = page->scanModel()->rowCount() - 1;
            return view->visualRect(page->scanModel()->index(last, 0)).isValid();
        };
        // Scrolled to the end twice: the next pages come as the view reaches them.
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY(laidOut());
            // Jumping to the end of the scroll bar asks for the next page; the row count must pass
            // (i + 1) pages each round, so it passes two pages after the second.
            view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            QTRY_VERIFY(page->scanModel()->rowCount() > (i + 1) * HistoryTableModel::pageSize);
        }
        // A row 20 into the third page, far down from the top.
        const int target = 2 * HistoryTableModel::pageSize + 20;
        QTRY_VERIFY(laidOut());
        view->scrollTo(page->scanModel()->index(target, 0), QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        const int before = view->verticalScrollBar()->value();
        // The row under the view's top-left corner must lie above the target, so the deletion
        // should not move it.
        const QModelIndex top = view->indexAt(QPoint(4, 4));
        QVERIFY(top.isValid() && top.row() < target);
        const qint64 topId = idAt(page->scanModel(), top.row());
        // The record after the target should take over its row once the target is deleted.
        const qint64 below = idAt(page->scanModel(), target + 1);

        // Counts model resets: the deletion must remove one row without resetting the model.
        QSignalSpy reset(page->scanModel(), &QAbstractItemModel::modelReset);
        QPointer<QDialog> dialog =
            page->confirmDelete(idAt(page->scanModel(), target), HistoryPage::Kind::Scan);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("deleteRecordYes")),
                          Qt::LeftButton);
        // The next record moves into the deleted row's index.
        QTRY_COMPARE(idAt(page->scanModel(), target), below);
        QCOMPARE(reset.count(), 0);
        // The scroll position returns to its earlier value and keeps it once layout finishes, with
        // the same record at the top.
        QTRY_COMPARE(view->verticalScrollBar()->value(), before);
        QTRY_VERIFY(laidOut());
        QCOMPARE(view->verticalScrollBar()->value(), before);
        QCOMPARE(view->indexAt(QPoint(4, 4)).row(), top.row());
        QCOMPARE(idAt(page->scanModel(), view->indexAt(QPoint(4, 4)).row()), topId);
    }

    // A scan stored while the history is open shows at once, at the top, in the table and the charts.
    void newScanShowsWhileOpen()
    {
        m_store->addScans(2);
        auto page = open(1280);
        QCOMPARE(page->recurrenceChart()->bars().size(), 2);
        // Added through the history store the page was built on; the model has the new row at
        // index 0 as soon as the call returns.
        const ScanHistory added = awaitTask(m_store->history->addScan(
            {std::nullopt, QStringLiteral("2026-12-15T10:00:00.000"), QStringLiteral("10.0.0.9")}));
        QCOMPARE(page->scanModel()->rowCount(), 3);
        QCOMPARE(idAt(page->scanModel(), 0), *added.id);
        // The chart gains a third bar for the new address, possibly a little later.
        QTRY_COMPARE(page->recurrenceChart()->bars().size(), 3);
    }

    // A screen reader reaches the wide grid as a table of cells; each cell offers, besides
    // selection, the delete action of its row (the Delete key's), which asks as a card's press does.
    void gridRowsForScreenReaders()
    {
        m_store->addScans(2);
        auto page = open(1280);
        QTableView *view = page->scanSection()->grid()->view();
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), I18n::t(QStringLiteral("scanHistoryTitle")));
        QAccessibleTableInterface *cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 2);
        // Three columns: date and time, device count, and address list.
        QCOMPARE(cells->columnCount(), 3);
        QCOMPARE(cells->columnDescription(0), I18n::t(QStringLiteral("dateAndTime")));

        const qint64 secondId = idAt(page->scanModel(), 1);
        // The cell at row 1, column 2 is the second scan's address list.
        QAccessibleInterface *cell = cells->cellAt(1, 2);
        QVERIFY(cell);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->parent(), table);
        QCOMPARE(table->child(table->indexOfChild(cell)), cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("10.0.0.1,10.0.0.7"));
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(cell->tableCellInterface()->columnHeaderCells().constFirst()->text(QAccessible::Name),
                 I18n::t(QStringLiteral("ipList")));
        // Laid out as the view's own focus events count: the corner, the column headers, then each
        // row's number before its cells.
        QCOMPARE(table->indexOfChild(cell), (1 + 1) * (3 + 1) + 2 + 1);

        QAccessibleActionInterface *actions = cell->actionInterface();
        QVERIFY(actions);
        // Each cell offers toggle for selection and a delete action whose description is the
        // delete dialog's title.
        QCOMPARE(actions->actionNames(),
                 (QStringList{QAccessibleActionInterface::toggleAction(), QStringLiteral("delete")}));
        QCOMPARE(actions->localizedActionDescription(QStringLiteral("delete")),
                 I18n::t(QStringLiteral("deleteRecordTitle")));
        // Toggling the cell selects its whole row.
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(cell->tableCellInterface()->isSelected());
        QVERIFY(cells->isRowSelected(1));

        // The delete action asks in the same dialog as the Delete key.
        actions->doAction(QStringLiteral("delete"));
        QTRY_VERIFY(openDialog(QStringLiteral("deleteRecordDialog")));
        QTest::mouseClick(openDialog(QStringLiteral("deleteRecordDialog"))
                              ->findChild<QPushButton *>(QStringLiteral("deleteRecordYes")),
                          Qt::LeftButton);
        QTRY_COMPARE(cells->rowCount(), 1);
        const QList<ScanHistory> left = awaitTask(m_store->scans->getAll());
        QCOMPARE(left.size(), 1);
        // The record left is not the one whose cell was used.
        QVERIFY(left.constFirst().id != std::optional<qint64>(secondId));
    }

    // Speeds are megabits per second: the PDF says "Mbps"; the CSV cells keep their " MB", as
    // files written by earlier versions have it and other programs may already read them.
    void speedExportUnits()
    {
        // The PDF is read back as text through pdftotext, so the test is skipped where that
        // program cannot be found.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        m_store->addSpeed(1);
        auto page = open(1280);
        // Exports go to the Downloads folder under the home directory, named by kind and today's
        // date.
        const QString stem =
            QDir::home().filePath(QStringLiteral("Downloads/historico_velocidade_") +
                                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        awaitTask(page->exportHistory(HistoryPage::Kind::Speed, HistoryPage::Format::Csv));
        QFile csv(stem + QStringLiteral(".csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The CSV uses CRLF row ends with no trailing newline, and its speeds keep the MB suffix.
        QCOMPARE(csv.readAll(), QByteArray("Data,Ping,Download,Upload\r\n10/12 09:05,12,95.50 MB,10.00 MB"));

        awaitTask(page->exportHistory(HistoryPage::Kind::Speed, HistoryPage::Format::Pdf));
        QProcess text;
        // -layout keeps each table row on its own line, and - sends the text to standard output.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), stem + QStringLiteral(".pdf"), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(shown.contains(QStringLiteral("95.50 Mbps")) && shown.contains(QStringLiteral("10.00 Mbps")),
                 qPrintable(shown));
        // No MB unit appears anywhere in the PDF text; it is matched with a following space or
        // newline so that Mbps does not count.
        QVERIFY2(!shown.contains(QStringLiteral(" MB ")) && !shown.contains(QStringLiteral(" MB\n")),
                 qPrintable(shown));
    }

    // Success: the file is in the downloads folder and the notice's action opens it. A folder that
    // cannot be made: the error notice.
    void exportNotices_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("csv") << int(HistoryPage::Format::Csv) << false;
        QTest::newRow("pdf") << int(HistoryPage::Format::Pdf) << false;
        QTest::newRow("json") << int(HistoryPage::Format::Json) << false;
        QTest::newRow("csv, no downloads folder") << int(HistoryPage::Format::Csv) << true;
    }

    void exportNotices()
    {
        QFETCH(int, format);
        QFETCH(bool, blocked);
        const auto exported = HistoryPage::Format(format);
        m_store->addScans(1);
        auto page = open(1280);
        const QString downloads = QDir::home().filePath(QStringLiteral("Downloads"));
        // The folder is removed first so each row starts without it; a file of the same name is
        // removed too, in case a blocked row left one behind.
        QDir(downloads).removeRecursively();
        QFile::remove(downloads);
        if (blocked) {
            // A file where the folder should be.
            QFile file(downloads);
            // An empty file at the folder's path makes creating the folder fail.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        awaitTask(page->exportHistory(HistoryPage::Kind::Scan, exported));
        if (blocked) {
            // The failure shows an alert and no success notice; the file is removed so later tests
            // can create the folder.
            QVERIFY(page->findChild<AppAlertDialog *>());
            QVERIFY(!page->findChild<SuccessDialog *>());
            QFile::remove(downloads);
            return;
        }
        // The expected name is the scan history stem, today's date and the format's extension.
        const QString path = QDir(downloads).filePath(
            QStringLiteral("historico_scan_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
            (exported == HistoryPage::Format::Pdf    ? QStringLiteral(".pdf")
             : exported == HistoryPage::Format::Json ? QStringLiteral(".json")
                                                     : QStringLiteral(".csv")));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(!page->scanSection()->exportProgress()->isVisible());
        if (exported == HistoryPage::Format::Csv) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The address list holds a comma, so its cell is quoted.
            QCOMPARE(file.readAll(),
                     QByteArray("Data e Hora,Lista de IPs\r\n14/12 09:05,\"10.0.0.1,10.0.0.7\""));
        }
        auto *notice = page->findChild<SuccessDialog *>();
        QVERIFY(notice);
        auto *action = notice->findChild<QWidget *>(QStringLiteral("successDialogAction"));
        QVERIFY(action);
        // The notice's action opens the written file through the launcher, which records it as a
        // local file URL.
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    // An export shows its progress under the section's header, its buttons wait, and Cancel stops
    // it: no file, no notice, the earlier file as it was.
    void cancelledExport()
    {
        // Twenty thousand scans make the JSON export run long enough to be cancelled mid-way.
        m_store->addManyScans(20000);
        auto page = open(1280);
        HistorySection *section = page->scanSection();
        const QString path = QDir::home().filePath(
            QStringLiteral("Downloads/historico_scan_") +
            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json"));
        // An earlier file of the same name is written first, to check that cancelling leaves it as
        // it was.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        // The task is started but not awaited yet, so its progress state can be checked while it
        // runs.
        QCoro::Task<void> exporting = page->exportHistory(HistoryPage::Kind::Scan, HistoryPage::Format::Json);
        TaskProgressRow *progress = section->exportProgress();
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->bar()->accessibleName(), I18n::t(QStringLiteral("exportingJson")));
        QVERIFY(!section->jsonButton()->isEnabled());
        QVERIFY(page->isExporting(HistoryPage::Kind::Scan));
        QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        // Awaiting after Cancel lets the export finish winding down before the checks.
        awaitTask(std::move(exporting));
        QVERIFY(!progress->isVisible());
        QVERIFY(section->jsonButton()->isEnabled());
        QVERIFY(!page->findChild<SuccessDialog *>());
        QVERIFY(!page->findChild<AppAlertDialog *>());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier"));
        // The folder holds only the earlier file, hidden files included, so no partial file is
        // left behind.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }
};

// Runs the tests through the project's UI test entry macro.
LANORIX_UI_TEST_MAIN(TestHistoryPage)
#include "tst_history_page.moc"
