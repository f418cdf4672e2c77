// The dashboard with a scripted speed test, a sweep answered from a table and connection facts set
// by hand: the notices, the start button and hint, the no-internet strip, the device list and the
// update banner. Nothing here touches a network.
#include "core/dashboard/connection_facts.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/layout/column_layout.h"
#include "home_test_support.h"
#include "modules/home/dashboard_summary_card.h"
#include "modules/home/dashboard_summary_grid.h"
#include "modules/home/device_card.h"
#include "modules/home/home_header.h"
#include "modules/home/home_page.h"
#include "modules/home/last_activity_card.h"
#include "modules/home/latency_summary.h"
#include "modules/home/list_devices.h"
#include "modules/home/speed.h"
#include "modules/home/speed_gauge.h"
#include "recording_launcher.h"
#include "shared/widgets/app_alert_dialog.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/success_dialog.h"
#include "shared/widgets/update_banner.h"
#include "ui_test_support.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<bool>)

class TestHomePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<HomeTestRig> m_rig;
    std::shared_ptr<FixedConnectionFacts> m_facts;
    RecordingLauncher m_launcher;
    std::optional<AppUpdateInfo> m_update;
    QList<bool> m_updateChecks;
    std::unique_ptr<QWidget> m_window;
    HomePage *m_page = nullptr;

    void makePage(std::optional<bool> wifi = true, std::optional<bool> internet = true, int width = 1280)
    {
        m_facts = std::make_shared<FixedConnectionFacts>(wifi, internet);
        HomeServices services;
        services.connection = m_facts;
        services.automaticUpdates = [] { return true; };
        services.checkForUpdates = [this](bool automatic) -> QCoro::Task<std::optional<AppUpdateInfo>> {
            m_updateChecks << automatic;
            co_return m_update;
        };
        services.launcher = &m_launcher;
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new HomePage(m_rig->controller, std::move(services));
        layout->addWidget(m_page);
        m_window->resize(width, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    int notices() const { return int(m_window->findChildren<SuccessDialog *>().size()); }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        I18n::catalogue().load(QStringLiteral("en"));
        // Notices stay until the test closes them.
        Dialogs::setTimerFactory([](QObject *) { return new QTimer; });
    }

    void init() { m_rig = std::make_unique<HomeTestRig>(); }

    void cleanup()
    {
        m_window.reset();
        m_rig.reset();
        m_update.reset();
        m_updateChecks.clear();
    }

    void cardsFlowInOneOrTwoColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoColumns");
        QTest::newRow("wide") << 1100 << true;
        QTest::newRow("narrow") << 700 << false;
    }
    void cardsFlowInOneOrTwoColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, twoColumns);
        makePage(true, true, width);
        const QList<QWidget *> &cards = m_page->cards();
        QCOMPARE(cards.size(), 6);
        for (QWidget *card : cards)
            QCOMPARE(card->width(), m_page->cardWidth());
        // Speed beside devices, or under it; the order is the same either way.
        QCOMPARE(cards[1]->y() == cards[0]->y(), twoColumns);
        QVERIFY(cards[2]->y() > cards[0]->y());
        QVERIFY(cards[5]->y() > cards[3]->y());
    }

    // Two tests with a failed one between them: one success notice each for the two that finished, an
    // error notice for the failure, its reason behind the toggle; the gauge and the button follow the
    // records.
    void oneNoticePerFinishedTest()
    {
        makePage();
        m_rig->service->scripts = {HomeTestRig::successfulTest(123.4, 45.6, 12), HomeTestRig::failedTest(),
                                   HomeTestRig::successfulTest(210.5, 50.2, 9)};
        Speed *speed = m_page->speed();
        QSignalSpy announced(speed, &Speed::completionAnnounced);
        QCOMPARE(speed->button()->text(), I18n::t(QStringLiteral("startTest")));

        const QList<int> expected{1, 1, 2};
        const QList<QString> labels{I18n::t(QStringLiteral("testAgain")),
                                    I18n::t(QStringLiteral("startTest")),
                                    I18n::t(QStringLiteral("testAgain"))};
        for (int i = 0; i < expected.size(); ++i) {
            speed->button()
                ->click(); // the notices cover the window; the button is pressed as a keyboard would
            QTRY_COMPARE(m_rig->service->started, i + 1);
            // A finished test is announced once it is stored.
            QTRY_COMPARE(announced.size(), expected[i]);
            QCOMPARE(notices(), expected[i]);
            QCOMPARE(speed->button()->text(), labels[i]);
            const QList<AppAlertDialog *> alerts = m_window->findChildren<AppAlertDialog *>();
            QCOMPARE(alerts.size(), i == 0 ? 0 : 1);
            if (i == 1) {
                auto *message = alerts[0]->findChild<ElidedLabel *>(QStringLiteral("alertDialogSubtitle"));
                QVERIFY(message);
                QCOMPARE(message->text(),
                         QStringLiteral("The speed test could not be completed. No result was stored."));
                auto *details = alerts[0]->findChild<QLabel *>(QStringLiteral("alertDialogErrorText"));
                QVERIFY(details);
                QCOMPARE(details->text(), QStringLiteral("no route to the test server"));
            }
        }
        // Later notifications (the stored result, the reloaded histories) open nothing more.
        QTest::qWait(50);
        QCOMPARE(notices(), 2);

        QAccessibleInterface *gauge = QAccessible::queryAccessibleInterface(speed->gauge());
        QVERIFY(gauge && gauge->valueInterface());
        QCOMPARE(gauge->role(), QAccessible::ProgressBar);
        QCOMPARE(gauge->valueInterface()->currentValue().toDouble(), 210.5);
        QCOMPARE(gauge->text(QAccessible::Value), QStringLiteral("210.50 Mbps"));
        QVERIFY(!gauge->text(QAccessible::Name).isEmpty());
    }

    // A test that finished but whose result could not be stored (the disk full, say): no success
    // notice, an error notice that says so, the reason behind its toggle, and nothing in the history.
    void resultThatCannotBeStoredIsNoSuccess()
    {
        makePage();
        awaitTask(m_rig->stores.db->execute(
            QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON network_stats "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));
        m_rig->service->scripts = {HomeTestRig::successfulTest(123.4, 45.6, 12)};
        Speed *speed = m_page->speed();
        QSignalSpy announced(speed, &Speed::completionAnnounced);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Erro ao salvar resultado.*full")));
        speed->button()->click();
        QTRY_COMPARE(m_window->findChildren<AppAlertDialog *>().size(), 1);
        AppAlertDialog *alert = m_window->findChildren<AppAlertDialog *>().constFirst();
        auto *message = alert->findChild<ElidedLabel *>(QStringLiteral("alertDialogSubtitle"));
        QVERIFY(message);
        QCOMPARE(message->text(), I18n::t(QStringLiteral("speedTestNotStored")));
        auto *details = alert->findChild<QLabel *>(QStringLiteral("alertDialogErrorText"));
        QVERIFY(details && details->text().contains(QLatin1String("full")));
        QCOMPARE(announced.size(), 0);
        QCOMPARE(notices(), 0);
        QVERIFY(m_rig->controller->speedHistory().isEmpty());
    }

    void noNoticeAfterThePanelHasGone()
    {
        makePage();
        // The test starts but its records come later, by hand.
        m_rig->service->holdUntilEnd = true;
        m_page->speed()->button()->click();
        QCOMPARE(m_rig->service->started, 1);
        delete m_page;
        m_page = nullptr;
        m_rig->service->publish(SpeedStatus(QStringLiteral("done"), QStringLiteral("idle"), 1, 90, 30, 12));
        QTest::qWait(20);
        QCOMPARE(notices(), 0);
    }

    // A test or scan that ends just as the person moves to another screen: the dashboard is hidden
    // on its way out but not deleted yet. No notice opens over the screen now shown.
    void noNoticeOnceThePageIsHidden_data()
    {
        QTest::addColumn<bool>("speedTest");
        QTest::newRow("speed test") << true;
        QTest::newRow("device scan") << false;
    }
    void noNoticeOnceThePageIsHidden()
    {
        QFETCH(bool, speedTest);
        makePage();
        QSignalSpy speedAnnounced(m_page->speed(), &Speed::completionAnnounced);
        QSignalSpy scanAnnounced(m_page->listDevices(), &ListDevices::scanAnnounced);
        if (speedTest) {
            m_rig->service->holdUntilEnd = true;
            m_page->speed()->button()->click();
            QCOMPARE(m_rig->service->started, 1);
            m_page->hide();
            m_rig->service->publish(
                SpeedStatus(QStringLiteral("done"), QStringLiteral("idle"), 1, 90, 30, 12));
            QTRY_VERIFY(m_rig->controller->lastSpeedStat().has_value());
        } else {
            m_rig->service->answer = {{QStringLiteral("198.18.0.1"), QStringLiteral("02:00:00:00:00:01")}};
            m_page->listDevices()->startButton()->click();
            QVERIFY(m_rig->controller->isScanning());
            m_page->hide();
            QTRY_VERIFY(!m_rig->controller->isScanning());
        }
        QTest::qWait(50);
        QCOMPARE(notices(), 0);
        QCOMPARE(speedAnnounced.size() + scanAnnounced.size(), 0);
    }

    // Progress records repeat the same rate; the pointer's swing must not start over each time.
    void gaugeKeepsItsSwingForTheSameRate()
    {
        Theme::setAnimationsEnabled(true);
        SpeedGauge gauge;
        gauge.resize(240, 200);
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        auto *swing = gauge.findChild<QVariantAnimation *>();
        QVERIFY(swing);
        QSignalSpy restarts(swing, &QVariantAnimation::stateChanged);
        gauge.setValue(120);
        QVERIFY(gauge.isAnimating());
        QCOMPARE(restarts.size(), 1);
        gauge.setValue(120);
        QCOMPARE(restarts.size(), 1);
        // Beyond the scale the pointer stops at its end; the text still tells the rate.
        gauge.setValue(650);
        QTRY_COMPARE(gauge.pointerValue(), 400.0);
        QCOMPARE(gauge.valueText(), QStringLiteral("650.00 Mbps"));
        Theme::setAnimationsEnabled(false);
    }

    void waitDoesNothingWhileRunning()
    {
        makePage();
        // A test whose records arrive one by one: the script is empty, the records are published.
        m_rig->controller->startSpeedTest();
        m_rig->service->publish(
            SpeedStatus(QStringLiteral("running"), QStringLiteral("upload"), 0.4, 300, 80, 10));
        Speed *speed = m_page->speed();
        QVERIFY(!speed->button()->isVisible());
        QCOMPARE(speed->phaseLabel()->text(), I18n::t(QStringLiteral("uploadSpeed")));
        QCOMPARE(speed->gauge()->value(), 80.0);
        QCOMPARE(speed->button()->text(), I18n::t(QStringLiteral("wait")));
        emit speed->button()->clicked();
        QCOMPARE(m_rig->service->started, 1);
    }

    // While a transfer runs, its loaded latency stands beside the rate (a download's sample is not the
    // upload's); after the test the figures and the grade with its sentence stand under the gauge.
    void latencyShowsLiveAndAfterTheTest()
    {
        makePage();
        Speed *speed = m_page->speed();
        QVERIFY(!speed->latencySummary()->isVisible());
        m_rig->controller->startSpeedTest();
        m_rig->service->publish(
            SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 0, 0, 0, 9));
        const auto live = [](const char *value) {
            return I18n::t(QStringLiteral("latencyUnderLoad"),
                           {{QStringLiteral("value"), QString::fromUtf8(value)}});
        };
        QVERIFY(speed->liveLatencyLabel()->isVisible());
        QCOMPARE(speed->liveLatencyLabel()->text(), live("\u2014"));
        m_rig->service->publishLoadedLatency(312.4);
        m_rig->service->publishLoadedLatency(-1); // a failed sample leaves the last figure standing
        QCOMPARE(speed->liveLatencyLabel()->text(), live("312 ms"));
        m_rig->service->publish(
            SpeedStatus(QStringLiteral("running"), QStringLiteral("upload"), 0, 90, 0, 9));
        QCOMPARE(speed->liveLatencyLabel()->text(), live("\u2014"));
        m_rig->service->publishLoadedLatency(48.3);
        QCOMPARE(speed->liveLatencyLabel()->text(), live("48.3 ms"));

        LatencyReport report;
        report.idle = LatencyWindowSummary{10, 0, 9.0, 9.5};
        report.jitter = 0.4;
        report.download = LatencyWindowSummary{70, 0, 312.0, 420.0};
        report.upload = LatencyWindowSummary{70, 3, 48.0, 60.0};
        m_rig->service->publishLatency(report);
        m_rig->service->publish(SpeedStatus(QStringLiteral("done"), QStringLiteral("idle"), 1, 90, 20, 9));
        // Shown as done once stored.
        QTRY_COMPARE(m_rig->controller->speedStatus()->status, QStringLiteral("done"));
        QVERIFY(!speed->liveLatencyLabel()->isVisible());
        LatencySummary *summary = speed->latencySummary();
        QVERIFY(summary->isVisible());
        QCOMPARE(summary->valueLabel(0)->text(), QStringLiteral("9.0 ms"));
        QCOMPARE(summary->valueLabel(1)->text(), QStringLiteral("0.4 ms"));
        QVERIFY(summary->valueLabel(2)->text().startsWith(QLatin1String("312 ms, ")));
        QVERIFY(summary->valueLabel(3)->text().contains(
            I18n::t(QStringLiteral("latencyFailedSamples"),
                    {{QStringLiteral("failed"), 3}, {QStringLiteral("count"), 70}})));
        QCOMPARE(summary->gradeLabel()->text(), QStringLiteral("D"));
        QCOMPARE(summary->gradeSentence()->text(), I18n::t(QStringLiteral("latencyGradeMeaningD")));
        QVERIFY(!summary->valueLabel(2)->accessibleName().isEmpty());
    }

    void connectionDecidesWhatIsOffered_data()
    {
        QTest::addColumn<std::optional<bool>>("wifi");
        QTest::addColumn<std::optional<bool>>("internet");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<bool>("strip");
        QTest::newRow("wifi with internet")
            << std::optional(true) << std::optional(true) << true << false << false;
        QTest::newRow("cable") << std::optional(false) << std::optional(true) << false << true << false;
        QTest::newRow("no internet") << std::optional(true) << std::optional(false) << false << false << true;
        QTest::newRow("platform cannot say: offered")
            << std::optional<bool>() << std::optional<bool>() << true << false << false;
    }
    void connectionDecidesWhatIsOffered()
    {
        QFETCH(std::optional<bool>, wifi);
        QFETCH(std::optional<bool>, internet);
        QFETCH(bool, button);
        QFETCH(bool, hint);
        QFETCH(bool, strip);
        makePage(wifi, internet);
        QCOMPARE(m_page->speed()->button()->isVisible(), button);
        QCOMPARE(m_page->speed()->wifiHint()->isVisible(), hint);
        QCOMPARE(m_page->internetBanner()->isVisible(), strip);
        QCOMPARE(m_page->listDevices()->startButton()->isVisible(), button);
    }

    void internetStripComesAndGoesAtOnce()
    {
        makePage();
        QLabel *strip = m_page->internetBanner();
        QVERIFY(!strip->isVisible());
        m_facts->setHasInternet(false);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->text(), I18n::t(QStringLiteral("connectToWifi")));
        QCOMPARE(strip->geometry().top(), 0);
        QCOMPARE(strip->width(), m_page->width());
        QVERIFY(!m_page->listDevices()->startButton()->isVisible());
        m_facts->setHasInternet(true);
        QVERIFY(!strip->isVisible());
        QVERIFY(m_page->listDevices()->startButton()->isVisible());
    }

    void scanListsDevicesAndAnnouncesTheCount()
    {
        makePage();
        m_rig->service->answer = {{QStringLiteral("198.18.0.1"), QStringLiteral("02:00:00:00:00:01")},
                                  {QStringLiteral("198.18.0.10"), QStringLiteral("02:00:00:00:00:0A")},
                                  {QStringLiteral("198.18.0.20"), QString()}};
        ListDevices *list = m_page->listDevices();
        QSignalSpy announced(list, &ListDevices::scanAnnounced);
        QStringList strip;
        connect(m_rig->controller.get(), &HomeController::changed, this, [&] {
            if (list->progressStrip()->isVisibleTo(list) && !strip.contains(list->progressLabel()->text()))
                strip << list->progressLabel()->text();
        });
        list->startButton()->click();
        QTRY_COMPARE(announced.size(), 1);
        QCOMPARE(announced.first().first().toInt(), 3);
        QCOMPARE(notices(), 1);
        QVERIFY(strip.contains(QStringLiteral("25.5/100%")));
        QVERIFY(strip.contains(QStringLiteral("100.0/100%")));
        QVERIFY(!list->progressStrip()->isVisible());

        const QList<DeviceCard *> cards = list->cards();
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0]->kind(), DeviceKind::Router);
        // The gateway's kind label is its name while it has no name of its own.
        QCOMPARE(
            cards[0]->lines(),
            (QStringList{QStringLiteral("Nome: Roteador"), I18n::t(QStringLiteral("devicePrivateAddress")),
                         QStringLiteral("IP: 198.18.0.1"), QStringLiteral("MAC: 02:00:00:00:00:01")}));
        QCOMPARE(cards[1]->kind(), DeviceKind::ThisComputer);
        QCOMPARE(cards[2]->kind(), DeviceKind::Other);
        QCOMPARE(cards[2]->lines(), (QStringList{I18n::t(QStringLiteral("deviceIconOther")),
                                                 QStringLiteral("IP: 198.18.0.20")}));
        // Names are kept by hardware address: a device without one has no button to name it.
        QVERIFY(cards[0]->renameButton() && !cards[2]->renameButton());
        // Each icon is a picture that says which kind of device the card shows.
        const QStringList iconNames{QStringLiteral("deviceIconRouter"),
                                    QStringLiteral("deviceIconThisComputer"),
                                    QStringLiteral("deviceIconOther")};
        for (int i = 0; i < cards.size(); ++i) {
            QAccessibleInterface *icon = QAccessible::queryAccessibleInterface(
                cards[i]->findChild<QLabel *>(QStringLiteral("deviceIcon")));
            QVERIFY(icon);
            QCOMPARE(icon->role(), QAccessible::Graphic);
            QCOMPARE(icon->text(QAccessible::Name), I18n::t(iconNames[i]));
        }
        QVERIFY(list->refreshButton()->isVisible());
        QVERIFY(!list->refreshButton()->accessibleName().isEmpty());
        // The button floats in a gutter of its own: no card, however scrolled, slides under it.
        const auto *scroll = list->findChild<QAbstractScrollArea *>();
        QVERIFY(scroll);
        // Once laid out: on a loaded machine the list's layout may still be pending here.
        const auto overlaps = [list, scroll] {
            const QRect viewport(scroll->viewport()->mapTo(list, QPoint()), scroll->viewport()->size());
            return viewport.intersects(list->refreshButton()->geometry());
        };
        QTRY_VERIFY(!overlaps());

        // Only a scan so far: one row of recent activity, no divider.
        QTRY_COMPARE(m_page->lastActivity()->rowTitles(),
                     QStringList{I18n::t(QStringLiteral("networkScanner"))});
        QVERIFY(!m_page->lastActivity()->showsDivider());

        // On cable the list stays, without a way to scan again.
        m_facts->setHasInternet(false);
        QVERIFY(!list->refreshButton()->isVisible());
        QCOMPARE(list->cards().size(), 3);
    }

    // A name of one's own, given from the keyboard: the card changes in place, where it was, and the
    // name is kept; "Remover nome" takes it away again.
    void deviceNamedFromTheKeyboard()
    {
        makePage();
        m_rig->service->answer = {{QStringLiteral("198.18.0.1"), QStringLiteral("02:00:00:00:00:01")},
                                  {QStringLiteral("198.18.0.20"), QStringLiteral("00:80:77:01:02:03")}};
        ListDevices *list = m_page->listDevices();
        QSignalSpy announced(list, &ListDevices::scanAnnounced);
        list->startButton()->click();
        QTRY_COMPARE(announced.size(), 1);
        DeviceCard *printer = list->cards().value(1);
        QVERIFY(printer);
        QCOMPARE(printer->kind(), DeviceKind::Printer); // by its maker alone
        QCOMPARE(printer->renameButton()->accessibleName(), I18n::t(QStringLiteral("renameDevice")));
        QCOMPARE(printer->renameButton()->accessibleDescription(), QStringLiteral("198.18.0.20"));

        printer->renameButton()->setFocus();
        QTest::keyClick(printer->renameButton(), Qt::Key_Return);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<QDialog *>(QStringLiteral("deviceNameDialog"))));
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("deviceNameField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(!field->accessibleName().isEmpty());
        QVERIFY(
            !dialog->findChild<QPushButton *>(QStringLiteral("deviceNameRemove"))); // nothing to remove yet
        QTest::keyClicks(field, QStringLiteral("Impressora do andar 2"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(list->cards().value(1), printer);
        QTRY_COMPARE(printer->lines().value(0), QStringLiteral("Nome: Impressora do andar 2"));
        QCOMPARE(list->cards().size(), 2);
        QCOMPARE(printer->renameButton()->accessibleDescription(),
                 QStringLiteral("Impressora do andar 2, 198.18.0.20"));
        QCOMPARE(awaitTask(m_rig->stores.devices->ownerNames()).value(QStringLiteral("00:80:77:01:02:03")),
                 QStringLiteral("Impressora do andar 2"));
        // Names are shown as they are written: markup in a name is never read as markup.
        for (const QLabel *line : printer->findChildren<QLabel *>()) {
            if (line->objectName() != QLatin1String("deviceIcon"))
                QCOMPARE(line->textFormat(), Qt::PlainText);
        }

        printer->renameButton()->click();
        QTRY_VERIFY((dialog = m_window->findChild<QDialog *>(QStringLiteral("deviceNameDialog"))));
        auto *remove = dialog->findChild<QPushButton *>(QStringLiteral("deviceNameRemove"));
        QVERIFY(remove);
        remove->click();
        QTRY_VERIFY(!printer->lines().value(0).startsWith(QLatin1String("Nome: ")));
        QVERIFY(awaitTask(m_rig->stores.devices->ownerNames()).isEmpty());
    }

    void summaryFollowsARunningTest()
    {
        makePage();
        m_rig->controller->startSpeedTest();
        m_rig->service->publish(
            SpeedStatus(QStringLiteral("running"), QStringLiteral("download"), 0.25, 95.5, 0, 14));
        const QList<DashboardSummaryCard *> &cards = m_page->header()->summaryGrid()->cards();
        QCOMPARE(cards[2]->value(), QStringLiteral("95.50 Mbps"));
        QCOMPARE(cards[2]->footer(), I18n::t(QStringLiteral("testing"), {{QStringLiteral("progress"), 25}}));
        QCOMPARE(cards[1]->footer(), I18n::t(QStringLiteral("waiting")));
        QVERIFY(cards[1]->isBlinking() && cards[2]->isBlinking() && cards[3]->isBlinking());
        QVERIFY(!cards[0]->isBlinking());

        m_page->header()->setNarrow(true);
        QCOMPARE(m_page->header()->narrowFigures(),
                 (QStringList{QStringLiteral("14"), QStringLiteral("95.50"), QStringLiteral("0.00")}));
    }

    void updateBannerAfterTheFirstFrameUntilClosed()
    {
        AppUpdateInfo info;
        info.latest.version = QStringLiteral("9.1.0");
        info.latest.url = QStringLiteral("https://downloads.example.test/lanorix-9.1.0");
        m_update = info;
        makePage();
        QTRY_VERIFY(m_page->updateBanner());
        QCOMPARE(m_updateChecks, QList<bool>{true});
        QCOMPARE(m_page->updateBanner()->version(), QStringLiteral("9.1.0"));
        m_page->updateBanner()->closeButton()->click();
        QTRY_VERIFY(!m_page->updateBanner());
        QTest::qWait(20);
        QVERIFY(!m_page->findChild<UpdateBanner *>());
        QCOMPARE(m_updateChecks.size(), 1);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
