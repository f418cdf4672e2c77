/*
 * Widget tests for the more-information page, which is driven through a scripted network data
 * source and a recording launcher that captures the URLs it is asked to open. The source can hold
 * its answer until a signal, throw a given failure message, or return preset data. Each test opens
 * a fresh page at a chosen width, waits until loading ends, then checks one area: grid columns,
 * cell values and accessibility, the tips panel or dialog either side of 900 px, the
 * location-service notice, help-text colours per theme, and the controller's lifetime. init resets
 * theme, source and launcher before every test, and cleanup closes any visible help dialog and
 * flushes deferred deletes. The Portuguese catalogue is loaded once, so expected user-facing
 * strings are Portuguese.
 */
#include "app/app_theme.h"
#include "controllers/more_information_controller.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/network_info/network_info_data_source.h"
#include "modules/more_information/card_information.h"
#include "modules/more_information/message_bar.h"
#include "modules/more_information/more_information_page.h"
#include "recording_launcher.h"
#include "shared/styles/theme.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/passage_label.h"
#include "shared/widgets/tips_panel.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

// Answers with the data or the failure it is given, once it is released when told to hold.
class ScriptedSource : public QObject, public NetworkInfoDataSource
{
    Q_OBJECT
public:
    // Returned unchanged when no failure is set; fields left at their defaults reach the page as
    // empty values.
    NetworkData data;
    // A non-empty text makes getNetworkData throw a std::runtime_error carrying it, so the page
    // sees a failed collection instead of data.
    QString failure;
    // While true, each call suspends until released is emitted, which lets a test look at the page
    // during loading.
    bool hold = false;

    // Steps run in order: wait if held, then throw if failing, then return data, so a held source
    // that also fails throws only after release.
    QCoro::Task<NetworkData> getNetworkData() override
    {
        if (hold)
            co_await qCoro(this, &ScriptedSource::released);
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return data;
    }

signals:
    void released();
};

// Only visible dialogs count, so a hidden leftover dialog is treated as closed; returns null when
// none is visible.
QDialog *helpDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("tipsDialog") && w->isVisible())
            return qobject_cast<QDialog *>(w);
    }
    return nullptr;
}

// Values come back in the page's cell order, the same order the expected lists in the data tables
// use.
QStringList cellValues(const MoreInformationPage &page)
{
    QStringList values;
    for (const CardInformation *cell : page.cells())
        values << cell->value();
    return values;
}

} // namespace

class TestMoreInformationPage : public QObject
{
    Q_OBJECT
private:
    // Reassigned in init, so URLs recorded by one test never show up in the next.
    RecordingLauncher m_launcher;
    std::shared_ptr<ScriptedSource> m_source;
    std::unique_ptr<MoreInformationPage> m_page;

    MoreInformationPage &open(int width, std::optional<QUrl> locationSettings = std::nullopt)
    {
        // Replaces any earlier page; the height is always 700 and only the width varies between
        // tests.
        m_page = std::make_unique<MoreInformationPage>(m_source, std::move(locationSettings), m_launcher);
        m_page->resize(width, 700);
        m_page->show();
        // QVERIFY returns from a void function on failure, so it is wrapped in a lambda; open
        // itself still returns the page after a failed wait.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_page.get())); }();
        return *m_page;
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        I18n::catalogue().load(QStringLiteral("pt"));
    }
    void init()
    {
        // Light is restored before every test because helpTextFollowsTheTheme may leave the dark
        // scheme applied.
        Theme::apply(AppTheme::appScheme(Brightness::Light));
        m_source = std::make_shared<ScriptedSource>();
        m_launcher = RecordingLauncher();
    }
    void cleanup()
    {
        // A dialog left open by an earlier failing check would otherwise be found by helpDialog in
        // the next test.
        if (QDialog *dialog = helpDialog())
            dialog->reject();
        m_page.reset();
        // Objects scheduled with deleteLater during the test are destroyed here, before the next
        // test's page is built.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void progressWhileCollectingThenTheGrid()
    {
        // Holding keeps the page in its loading state until the signal below.
        m_source->hold = true;
        m_source->data.ipAddress = QStringLiteral("192.168.1.20");
        MoreInformationPage &page = open(1280);
        QVERIFY(page.isLoadingShown());
        auto *progress = page.findChild<QProgressBar *>(QStringLiteral("collectingProgress"));
        QVERIFY(progress && progress->isVisible());
        QVERIFY(!progress->accessibleName().isEmpty());
        emit m_source->released();
        // QTRY because the suspended collection resumes through the event loop, not at the emit
        // itself.
        QTRY_VERIFY(!page.isLoadingShown());
        QVERIFY(!progress->isVisible());
        // Index 1 is the IP address cell; index 0 is the name cell, as columnsFollowTheWidth
        // checks.
        QCOMPARE(page.cells().at(1)->value(), QStringLiteral("192.168.1.20"));
        // Each cell reads as the fact it names, with its value.
        QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(page.cells().at(1));
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), I18n::t(QStringLiteral("ipAddress")));
        QCOMPARE(cell->text(QAccessible::Description), QStringLiteral("192.168.1.20"));
    }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Widths map to columns: 450 px gives 2, 700 px gives 3, 1600 px gives 4.
        QTest::newRow("450") << 450 << 2;
        QTest::newRow("700") << 700 << 3;
        QTest::newRow("1600") << 1600 << 4;
    }
    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        MoreInformationPage &page = open(width);
        QTRY_VERIFY(!page.isLoadingShown());
        QCOMPARE(page.columns(), columns);
        // Cells fill the rows left to right, in the order of the table.
        const QList<CardInformation *> &cells = page.cells();
        QCOMPARE(cells.size(), 7);
        // With 3 columns, cell 2 shares cell 0's top and cell 3 starts below cell 0's bottom, so
        // each row holds exactly that many cells.
        QCOMPARE(cells.at(columns - 1)->geometry().top(), cells.at(0)->geometry().top());
        QVERIFY(cells.at(columns)->geometry().top() > cells.at(0)->geometry().bottom());
        QCOMPARE(cells.at(0)->label(), I18n::t(QStringLiteral("name")));
    }

    void tipsButtonInBothModes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // 899 and 900 straddle the boundary between the dialog mode and the side-panel mode.
        QTest::newRow("899: help dialog") << 899 << false;
        QTest::newRow("900: tips panel") << 900 << true;
    }
    void tipsButtonInBothModes()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        MoreInformationPage &page = open(width);
        QTRY_VERIFY(!page.isLoadingShown());
        QCOMPARE(page.isWide(), wide);
        IconButton *tips = page.tipsButton();
        // Either the accessible name or, when it is empty, the tooltip must carry the button's
        // label.
        QCOMPARE(tips->accessibleName().isEmpty() ? tips->toolTip() : tips->accessibleName(),
                 QStringLiteral("Dicas"));

        tips->setFocus(Qt::TabFocusReason);
        // Space on the focused button activates it, so the tips are reachable by keyboard.
        QTest::keyClick(tips, Qt::Key_Space);
        if (wide) {
            QVERIFY(!helpDialog());
            QVERIFY(page.tipsShown());
            QTRY_VERIFY(page.tipsPanel()->isVisible());
            QCOMPARE(page.tipsPanel()->width(), TipsPanel::kWidth);
            // The grid keeps what the panel leaves: 500 px, two columns.
            QCOMPARE(page.columns(), 2);
            QVERIFY(page.tipsPanel()->findChild<PassageLabel *>()->text().contains(QStringLiteral("IPv6")));
            // A second press toggles the panel off again.
            QTest::keyClick(tips, Qt::Key_Space);
            QVERIFY(!page.tipsShown());
            QVERIFY(!page.tipsPanel()->isVisible());
        } else {
            QTRY_VERIFY(helpDialog());
            QDialog *dialog = helpDialog();
            QVERIFY(!page.tipsShown());
            QVERIFY(dialog->findChild<PassageLabel *>()->text().contains(QStringLiteral("IPv6")));
            QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("tipsDialogClose")));
            // Escape must close the dialog; QTRY waits until it is no longer visible.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(!helpDialog());
        }
    }

    void tipsPanelFlagOutlivesANarrowSpell()
    {
        // The panel is hidden while the page is narrow, but the tipsShown flag survives, so
        // widening again brings the panel back without another click.
        MoreInformationPage &page = open(1280);
        QTRY_VERIFY(!page.isLoadingShown());
        page.tipsButton()->click();
        QVERIFY(page.tipsPanel()->isVisible());
        page.resize(800, 700);
        QTRY_VERIFY(!page.isWide());
        QVERIFY(!page.tipsPanel()->isVisible());
        QVERIFY(page.tipsShown());
        page.resize(1280, 700);
        QTRY_VERIFY(page.tipsPanel()->isVisible());
    }

    void missingValuesAreEmpty_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("only an IPv4 address")
            << QString() << QStringList{{}, QStringLiteral("10.0.0.5"), {}, {}, {}, {}, {}};
        // A thrown failure discards even the preset ipAddress: all seven cells stay empty.
        QTest::newRow("failed collection") << QStringLiteral("wifi component failed") << QStringList(7);
    }
    void missingValuesAreEmpty()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, values);
        m_source->data.ipAddress = QStringLiteral("10.0.0.5");
        m_source->failure = failure;
        MoreInformationPage &page = open(1280);
        QTRY_VERIFY(!page.isLoadingShown());
        QCOMPARE(cellValues(page), values);
        // An ordinary failure is not shown to the user.
        QVERIFY(!page.window()->findChild<MessageBar *>());
    }

    void locationNotice_data()
    {
        QTest::addColumn<bool>("hasSettingsPage");
        QTest::newRow("with the system's settings page") << true;
        QTest::newRow("without one") << false;
    }
    void locationNotice()
    {
        QFETCH(bool, hasSettingsPage);
        const QUrl settings(QStringLiteral("ms-settings:privacy-location"));
        // Unlike the failure in missingValuesAreEmpty, this message makes the page show a
        // MessageBar.
        m_source->failure = QStringLiteral("LOCATION_SERVICE_DISABLED: location is off");
        MoreInformationPage &page =
            open(1280, hasSettingsPage ? std::optional<QUrl>(settings) : std::optional<QUrl>());
        QTRY_VERIFY(page.window()->findChild<MessageBar *>());
        MessageBar *bar = page.window()->findChild<MessageBar *>();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(),
                 QStringLiteral("Ative o serviço de localização para ver o nome da rede Wi-Fi e o BSSID."));
        // The bar's timer uses the class's fixed display duration.
        QCOMPARE(bar->timer()->interval(), MessageBar::kDurationMs);
        QCOMPARE(cellValues(page), QStringList(7));
        QCOMPARE(bar->actionButton() != nullptr, hasSettingsPage);
        if (!hasSettingsPage)
            return;
        QCOMPARE(bar->actionButton()->text(), QStringLiteral("Configurar"));
        // QPointer because the bar may be deleted after its action runs; a null guard or a hidden
        // bar both pass.
        QPointer<MessageBar> guard(bar);
        bar->actionButton()->click();
        QCOMPARE(m_launcher.opened, QList<QUrl>{settings});
        QTRY_VERIFY(!guard || !guard->isVisible());
    }

    void helpTextFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << false << QColor(0xFF09090B);
        // Each row pairs a scheme with the expected colour of the help passage text.
        QTest::newRow("dark") << true << QColor(0xFFFAFAFA);
    }
    void helpTextFollowsTheTheme()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, text);
        Theme::apply(AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light));
        MoreInformationPage &page = open(700);
        QTRY_VERIFY(!page.isLoadingShown());
        page.tipsButton()->click();
        QTRY_VERIFY(helpDialog());
        QDialog *dialog = helpDialog();
        QCOMPARE(dialog->findChild<PassageLabel *>()->palette().color(QPalette::WindowText), text);
        // The dialog background also follows the scheme: white when light.
        QCOMPARE(dialog->palette().color(QPalette::Window), dark ? QColor(0xFF27272A) : QColor(Qt::white));
        // A standalone panel built from the same content must get the same text colour.
        TipsPanel panel(PageTexts::helpContent());
        QCOMPARE(panel.findChild<PassageLabel *>()->palette().color(QPalette::WindowText), text);
    }

    void disposedWithTheView()
    {
        m_source->hold = true;
        MoreInformationPage &page = open(1280);
        // QPointer becomes null once the controller is destroyed.
        QPointer<MoreInformationController> controller = page.controller();
        m_page.reset();
        // Resetting the page must destroy its controller at once, not later.
        QVERIFY(!controller);
        // The collection still ends quietly.
        emit m_source->released();
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestMoreInformationPage)
#include "tst_more_information_page.moc"
