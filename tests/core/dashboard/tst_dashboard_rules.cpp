// The dashboard's rules that need no screen: the figures and footers of the summary, the gauge,
// the start button, the completion watch, the scan strip and the recent activity.
#include "core/dashboard/dashboard_figures.h"
#include "core/dashboard/device_list_rules.h"
#include "core/dashboard/recent_activity.h"
#include "core/dashboard/speed_panel_rules.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"

#include <QTest>

#include <limits>

// QTest::addColumn and QFETCH carry each cell in a QVariant, so every type used as a column type
// must be declared as a metatype first; the optional types are needed by the gauge,
// completion-watch and recent-activity tables.
Q_DECLARE_METATYPE(NetworkPoint)
Q_DECLARE_METATYPE(std::optional<SpeedStatus>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Builds a SpeedStatus from Latin-1 literals, with download, upload and ping defaulting to 0; it
// takes no error text, so the error row below calls the SpeedStatus constructor directly to pass
// its message.
SpeedStatus status(const char *state, const char *phase, double progress, double download = 0,
                   double upload = 0, double ping = 0)
{
    return SpeedStatus(QString::fromLatin1(state), QString::fromLatin1(phase), progress, download, upload,
                       ping);
}

// Looks the key up in the catalogue that initTestCase loads, so the expected texts follow the
// English catalogue instead of being copied into the test.
QString text(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

// The footer of the card being measured: the rounded percent fills the "progress" placeholder of
// the "testing" key, so testing(43) is what a progress of 0.426 must produce.
QString testing(int percent)
{
    return I18n::t(QStringLiteral("testing"), {{QStringLiteral("progress"), QString::number(percent)}});
}

} // namespace

class TestDashboardRules : public QObject
{
    Q_OBJECT
private slots:
    // Must run before any _data function, because the rows call text() and testing() while they
    // are built; QTest runs initTestCase before the first data function.
    void initTestCase() { I18n::catalogue().load(QStringLiteral("en")); }

    void speedFigures_data()
    {
        QTest::addColumn<NetworkPoint>("latest");
        QTest::addColumn<SpeedStatus>("status");
        QTest::addColumn<QStringList>("texts"); // ping, download, upload
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("footers"); // ping, download, upload

        // The label each card shows when no test concerns it; the same three are passed to
        // speedFooterText as its fallback in speedFigures.
        const QStringList defaults{text("serverLatency"), text("dataReception"), text("dataSending")};
        QTest::newRow("before any test: the idle placeholder")
            << NetworkPoint{} << SpeedStatus::idle()
            << QStringList{QStringLiteral("0 ms"), QStringLiteral("0.00 Mbps"), QStringLiteral("0.00 Mbps")}
            << false << defaults;
        // Progress 0.426 is 42.6 %, shown as 43; ping 12.4 is rounded to whole milliseconds ("12
        // ms") while speeds keep two decimals ("87.50 Mbps").
        QTest::newRow("download phase: its card counts, the others wait")
            << NetworkPoint{87.5, 0, 12} << status("running", "download", 0.426, 87.5, 0, 12.4)
            << QStringList{QStringLiteral("12 ms"), QStringLiteral("87.50 Mbps"), QStringLiteral("0.00 Mbps")}
            << true << QStringList{text("waiting"), testing(43), text("waiting")};
        QTest::newRow("starting counts as running")
            << NetworkPoint{} << status("starting", "download", 0)
            << QStringList{QStringLiteral("0 ms"), QStringLiteral("0.00 Mbps"), QStringLiteral("0.00 Mbps")}
            << true << QStringList{text("waiting"), testing(0), text("waiting")};
        // A progress of 1.7 would be 170 %; the footer is clamped to testing(100), while the
        // figures still show the record's 90 and 40.
        QTest::newRow("upload phase, progress past the end is held at 100")
            << NetworkPoint{90, 40, 9} << status("running", "upload", 1.7, 90, 40, 9)
            << QStringList{QStringLiteral("9 ms"), QStringLiteral("90.00 Mbps"), QStringLiteral("40.00 Mbps")}
            << true << QStringList{text("waiting"), text("waiting"), testing(100)};
        // 0.125 gives 12.5 %, which becomes 13, not 12.
        QTest::newRow("half a percent rounds away from zero")
            << NetworkPoint{} << status("running", "download", 0.125)
            << QStringList{QStringLiteral("0 ms"), QStringLiteral("0.00 Mbps"), QStringLiteral("0.00 Mbps")}
            << true << QStringList{text("waiting"), testing(13), text("waiting")};
        // The latest point says 1/1/1, yet the figures come from the finished record: 17.6 ms
        // becomes "18 ms" and 250.456 becomes "250.46 Mbps".
        QTest::newRow("done: the record's own values")
            << NetworkPoint{1, 1, 1} << status("done", "idle", 1, 250.456, 48.2, 17.6)
            << QStringList{QStringLiteral("18 ms"), QStringLiteral("250.46 Mbps"),
                           QStringLiteral("48.20 Mbps")}
            << false << QStringList{text("testCompleted"), text("testCompleted"), text("testCompleted")};
        // An error record replaces every figure and footer with the error texts and does not count
        // as running, whatever its phase.
        QTest::newRow("error: every figure and footer says so")
            << NetworkPoint{}
            << SpeedStatus(QStringLiteral("error"), QStringLiteral("idle"), 0, 0, 0, 0,
                           QStringLiteral("connect failed"))
            << QStringList{text("error"), text("error"), text("error")} << false
            << QStringList{text("testError"), text("testError"), text("testError")};
    }
    void speedFigures()
    {
        QFETCH(NetworkPoint, latest);
        QFETCH(SpeedStatus, status);
        QFETCH(QStringList, texts);
        QFETCH(bool, running);
        QFETCH(QStringList, footers);

        // The three figures and the running flag come from the latest point and the status
        // together; the footers are computed separately, once per card.
        const DashboardFigures::SpeedMetrics metrics = DashboardFigures::resolveSpeedMetrics(latest, status);
        QCOMPARE((QStringList{metrics.ping, metrics.download, metrics.upload}), texts);
        QCOMPARE(metrics.running, running);
        const QStringList defaults{text("serverLatency"), text("dataReception"), text("dataSending")};
        const QStringList phases{QStringLiteral("ping"), QStringLiteral("download"),
                                 QStringLiteral("upload")};
        // Each card passes its own phase name, so only the card whose phase matches the record's
        // phase shows testing(n); the others show waiting, completed, error or their default
        // label.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(DashboardFigures::speedFooterText(defaults[i], status, phases[i]), footers[i]);
    }

    void devicesFooter_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<QString>("footer");
        QTest::newRow("nothing listed") << 0 << false << text("noDevicesListed");
        // Five devices are listed, but an ongoing scan decides the footer on its own.
        QTest::newRow("scanning wins") << 5 << true << text("scanningDevices");
        QTest::newRow("listed") << 1 << false << text("valuesUpdated");
    }
    void devicesFooter()
    {
        QFETCH(int, count);
        QFETCH(bool, scanning);
        QFETCH(QString, footer);
        QCOMPARE(DashboardFigures::devicesFooterText(count, scanning), footer);
    }

    void narrowHeader()
    {
        // With no record at all, the narrow header shows placeholders: ping as two digits "00" and
        // both speeds with two decimals.
        QCOMPARE(DashboardFigures::headerFigures(std::nullopt),
                 (DashboardFigures::HeaderFigures{QStringLiteral("00"), QStringLiteral("0.00"),
                                                  QStringLiteral("0.00")}));
        // Ping 21.7 rounds to "22"; the speeds keep two decimals, so 93.456 becomes "93.46".
        QCOMPARE(DashboardFigures::headerFigures(status("running", "upload", 0.5, 93.456, 12.3, 21.7)),
                 (DashboardFigures::HeaderFigures{QStringLiteral("22"), QStringLiteral("93.46"),
                                                  QStringLiteral("12.30")}));
    }

    void gauge_data()
    {
        QTest::addColumn<std::optional<SpeedStatus>>("status");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("phase");
        // No record: the gauge rests at 0, the button offers to start, and no phase label is
        // shown.
        QTest::newRow("no test yet") << std::optional<SpeedStatus>() << 0.0 << 0.0
                                     << QStringLiteral("startTest") << QString();
        QTest::newRow("download phase: live download")
            << std::optional(status("running", "download", 0.3, 123.4, 0)) << 123.4 << 123.4
            << QStringLiteral("wait") << QStringLiteral("downloadSpeed");
        QTest::newRow("upload phase: live upload")
            << std::optional(status("running", "upload", 0.3, 123.4, 45.6)) << 45.6 << 45.6
            << QStringLiteral("wait") << QStringLiteral("uploadSpeed");
        // A finished record has phase idle, and the gauge goes back to the download figure instead
        // of the upload measured last.
        QTest::newRow("done (phase idle): the download again")
            << std::optional(status("done", "idle", 1, 123.4, 45.6)) << 123.4 << 123.4
            << QStringLiteral("testAgain") << QString();
        // The value stays 940, but the needle position is capped at 400, the end of the scale.
        QTest::newRow("above the scale: pinned at its end")
            << std::optional(status("running", "download", 0.5, 940.0)) << 940.0 << 400.0
            << QStringLiteral("wait") << QStringLiteral("downloadSpeed");
        QTest::newRow("error record: zeros, start again") << std::optional(status("error", "idle", 0)) << 0.0
                                                          << 0.0 << QStringLiteral("startTest") << QString();
    }
    void gauge()
    {
        QFETCH(std::optional<SpeedStatus>, status);
        QFETCH(double, value);
        QFETCH(double, position);
        QFETCH(QString, button);
        QFETCH(QString, phase);
        QCOMPARE(SpeedPanelRules::gaugeValue(status), value);
        // The position is derived from the value, so each row also checks how the value maps onto
        // the scale.
        QCOMPARE(SpeedPanelRules::gaugePosition(SpeedPanelRules::gaugeValue(status)), position);
        QCOMPARE(SpeedPanelRules::buttonKey(status), button);
        QCOMPARE(SpeedPanelRules::phaseKey(status), phase);
    }

    void gaugeNeverLeavesItsScale()
    {
        // Values below the scale and NaN both land at 0; infinity lands at the top end, 400.
        QCOMPARE(SpeedPanelRules::gaugePosition(-3), 0.0);
        QCOMPARE(SpeedPanelRules::gaugePosition(std::numeric_limits<double>::quiet_NaN()), 0.0);
        QCOMPARE(SpeedPanelRules::gaugePosition(std::numeric_limits<double>::infinity()), 400.0);
    }

    void completionWatch_data()
    {
        using Outcome = SpeedCompletionWatch::Outcome;
        QTest::addColumn<std::optional<SpeedStatus>>("atPress");
        QTest::addColumn<QList<SpeedStatus>>("records");
        QTest::addColumn<QList<int>>("outcomes");

        const SpeedStatus done = status("done", "idle", 1, 100, 20, 10);
        // A whole run ends in two identical done records, so the tables can check that only the
        // first one completes the watch.
        const QList<SpeedStatus> fullRun{status("starting", "download", 0),
                                         status("running", "download", 0.5, 80),
                                         status("running", "upload", 0.5, 100, 15), done, done};
        // With no record at the press, the first done record completes the watch and the repeated
        // one is Pending again.
        QTest::newRow("first test: once, at its end")
            << std::optional<SpeedStatus>() << fullRun
            << QList<int>{int(Outcome::Pending), int(Outcome::Pending), int(Outcome::Pending),
                          int(Outcome::Completed), int(Outcome::Pending)};
        // The record shown at the press is already done; seeing it again must stay Pending, and
        // only the done record that follows this run's records reports Completed.
        QTest::newRow("the previous result is not this test's end")
            << std::optional(done) << (QList<SpeedStatus>{done} + fullRun)
            << QList<int>{int(Outcome::Pending), int(Outcome::Pending),   int(Outcome::Pending),
                          int(Outcome::Pending), int(Outcome::Completed), int(Outcome::Pending)};
        // An error ends the watch as Failed; the done record after it no longer completes
        // anything.
        QTest::newRow("an error ends the watch without a notice")
            << std::optional(done)
            << QList<SpeedStatus>{status("starting", "download", 0), status("error", "idle", 0), done}
            << QList<int>{int(Outcome::Pending), int(Outcome::Failed), int(Outcome::Pending)};
    }
    void completionWatch()
    {
        QFETCH(std::optional<SpeedStatus>, atPress);
        QFETCH(QList<SpeedStatus>, records);
        QFETCH(QList<int>, outcomes);
        // The watch is given the record that was current when start was pressed, then is fed each
        // later record in turn through observe.
        SpeedCompletionWatch watch(atPress);
        QList<int> seen;
        for (const SpeedStatus &record : records)
            seen << int(watch.observe(record));
        QCOMPARE(seen, outcomes);
    }

    void scanStrip_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0 << QStringLiteral("0.0/100%");
        // The fraction is shown as a percentage with one decimal: 0.2549 is 25.49, shown as
        // "25.5".
        QTest::newRow("first batch") << 0.2549 << QStringLiteral("25.5/100%");
        QTest::newRow("end") << 1.0 << QStringLiteral("100.0/100%");
        // 1.2 would be 120 %; the text stops at "100.0/100%".
        QTest::newRow("past the end") << 1.2 << QStringLiteral("100.0/100%");
    }
    void scanStrip()
    {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(DeviceListRules::progressText(fraction), text);
    }

    void recentActivityOrder_data()
    {
        QTest::addColumn<std::optional<QString>>("speedDate");
        QTest::addColumn<std::optional<QString>>("scanDate");
        QTest::addColumn<QList<int>>("kinds");
        const int speed = int(RecentActivity::Kind::SpeedTest);
        const int scan = int(RecentActivity::Kind::DeviceScan);
        const std::optional<QString> none;
        QTest::newRow("nothing") << none << none << QList<int>{};
        QTest::newRow("only a scan") << none << std::optional(QStringLiteral("2026-03-01T10:00:00"))
                                     << QList<int>{scan};
        // Entries are ordered newest first; the two dates are written with and without
        // milliseconds, and they are compared as times, not as text.
        QTest::newRow("newer scan first")
            << std::optional(QStringLiteral("2026-03-01T09:00:00.000"))
            << std::optional(QStringLiteral("2026-03-01T10:00:00")) << QList<int>{scan, speed};
        QTest::newRow("newer test first")
            << std::optional(QStringLiteral("2026-03-02T09:00:00.000"))
            << std::optional(QStringLiteral("2026-03-01T10:00:00")) << QList<int>{speed, scan};
        // A speed-test date that cannot be read as a time sorts after the readable scan time.
        QTest::newRow("unreadable test date last")
            << std::optional(QStringLiteral("yesterday"))
            << std::optional(QStringLiteral("2026-03-01T10:00:00")) << QList<int>{scan, speed};
    }
    void recentActivityOrder()
    {
        QFETCH(std::optional<QString>, speedDate);
        QFETCH(std::optional<QString>, scanDate);
        QFETCH(QList<int>, kinds);
        // A speed-test record exists only when its row gives a date, which is stored as text; the
        // scan time, by contrast, is parsed here as ISO 8601 before it is passed on.
        std::optional<NetworkStat> stat;
        if (speedDate) {
            stat.emplace();
            stat->date = *speedDate;
        }
        std::optional<QDateTime> scanTime;
        if (scanDate)
            scanTime = QDateTime::fromString(*scanDate, Qt::ISODate);
        QList<int> seen;
        for (const RecentActivity &entry : recentActivities(stat, scanTime))
            seen << int(entry.kind);
        QCOMPARE(seen, kinds);
    }
};

QTEST_GUILESS_MAIN(TestDashboardRules)
#include "tst_dashboard_rules.moc"
