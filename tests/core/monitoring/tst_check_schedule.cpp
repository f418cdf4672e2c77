// Checks that run on their own, on a clock the test moves: periods, the speed test's offset,
// never two checks at once, skipped checks, a changed period, a restart and a long sleep.
#include "core/monitoring/check_schedule.h"
#include "monitor_test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

struct Rig
{
    TestScheduleClock clock;
    bool busy = false;
    bool network = true;
    bool internet = true;
    QList<milliseconds> scans;
    QList<milliseconds> tests;
    QList<qint64> offsets;       // taken in turn; empty: 0
    bool checksTakeTime = false; // a started check runs until the test says it ended
    std::unique_ptr<CheckSchedule> schedule;

    Rig()
    {
        ScheduledChecks checks;
        checks.busy = [this] { return busy; };
        checks.networkUsable = [this] { return network; };
        checks.internetReachable = [this] { return internet; };
        checks.startScan = [this] {
            scans << clock.now();
            busy = checksTakeTime;
        };
        checks.startSpeedTest = [this] {
            tests << clock.now();
            busy = checksTakeTime;
        };
        checks.randomOffset = [this](qint64 bound) {
            Q_ASSERT(bound == milliseconds(CheckSchedule::maxTestOffset).count());
            return offsets.isEmpty() ? 0 : offsets.takeFirst();
        };
        schedule = std::make_unique<CheckSchedule>(&clock, std::move(checks));
    }
};

} // namespace

class TestCheckSchedule : public QObject
{
    Q_OBJECT

private slots:
    void offByDefault()
    {
        Rig rig;
        rig.schedule->setPeriods(0min, 0h);
        QVERIFY(!rig.clock.wake());
        rig.clock.advance(48h);
        QVERIFY(rig.scans.isEmpty());
        QVERIFY(rig.tests.isEmpty());
    }

    void scansEveryPeriod_data()
    {
        QTest::addColumn<int>("minutes");
        for (int minutes : {5, 15, 30, 60})
            QTest::addRow("every %d min", minutes) << minutes;
    }
    void scansEveryPeriod()
    {
        QFETCH(int, minutes);
        Rig rig;
        const milliseconds start = rig.clock.now();
        rig.schedule->setPeriods(std::chrono::minutes(minutes), 0h);
        rig.clock.advance(std::chrono::minutes(minutes) * 4 - 1ms);
        QCOMPARE(rig.scans.size(), 3);
        for (int i = 0; i < rig.scans.size(); ++i)
            QCOMPARE(rig.scans[i], start + std::chrono::minutes(minutes) * (i + 1));
    }

    // Each test starts at its hour plus its own offset, below five minutes, and the hours stay put.
    void speedTestsStartAtAnOffsetPastTheirTime()
    {
        Rig rig;
        rig.offsets = {0, 299999, 120000, 1};
        const milliseconds start = rig.clock.now();
        rig.schedule->setPeriods(0min, 3h);
        rig.clock.advance(9h + 10min);
        QCOMPARE(rig.tests, (QList<milliseconds>{start + 3h, start + 6h + 299999ms, start + 9h + 120000ms}));
    }
    void realOffsetsStayWithinFiveMinutes()
    {
        TestScheduleClock clock;
        QList<milliseconds> tests;
        ScheduledChecks checks;
        checks.busy = [] { return false; };
        checks.networkUsable = [] { return true; };
        checks.internetReachable = [] { return true; };
        checks.startScan = [] {};
        checks.startSpeedTest = [&] { tests << clock.now(); };
        CheckSchedule schedule(&clock, std::move(checks));
        const milliseconds start = clock.now();
        schedule.setPeriods(0min, 1h);
        clock.advance(200h);
        QCOMPARE(tests.size(), 199);
        QSet<qint64> distinct;
        for (int i = 0; i < tests.size(); ++i) {
            const milliseconds offset = tests[i] - (start + 1h * (i + 1));
            QVERIFY2(offset >= 0ms && offset < 5min, qPrintable(QString::number(offset.count())));
            distinct.insert(offset.count());
        }
        QVERIFY(distinct.size() > 100);
    }

    // A check that falls due while another runs waits for it, then starts; none is lost or doubled.
    void neverOverlapsARunningCheck()
    {
        Rig rig;
        rig.schedule->setPeriods(15min, 1h);
        rig.busy = true; // a speed test started by hand
        rig.clock.advance(15min);
        QVERIFY(rig.scans.isEmpty());
        QVERIFY(rig.schedule->isWaiting());
        rig.schedule->checksIdle();
        QVERIFY(rig.scans.isEmpty());
        rig.clock.advance(2min);
        rig.busy = false;
        rig.schedule->checksIdle();
        QCOMPARE(rig.scans.size(), 1);
        rig.schedule->checksIdle();
        QCOMPARE(rig.scans.size(), 1);
    }

    // Both due at once: the scan runs first, the speed test when the scan has ended.
    void theScanGoesFirst()
    {
        Rig rig;
        rig.checksTakeTime = true;
        rig.schedule->setPeriods(60min, 1h);
        rig.clock.advance(60min);
        QCOMPARE(rig.scans.size(), 1);
        QVERIFY(rig.tests.isEmpty());
        rig.clock.advance(1s);
        rig.busy = false;
        rig.schedule->checksIdle();
        QCOMPARE(rig.tests.size(), 1);
    }

    void skippedWithoutANetworkOrTheInternet()
    {
        Rig rig;
        QSignalSpy ran(rig.schedule.get(), &CheckSchedule::ran);
        rig.schedule->setPeriods(5min, 1h);
        rig.network = false;
        rig.internet = false;
        rig.clock.advance(60min);
        QVERIFY(rig.scans.isEmpty());
        QVERIFY(rig.tests.isEmpty());
        QCOMPARE(ran.size(), 13);
        for (const QList<QVariant> &outcome : ran)
            QCOMPARE(outcome.at(1).value<CheckSchedule::Outcome>(), CheckSchedule::Outcome::Skipped);
        QVERIFY(!rig.schedule->isWaiting());
        rig.network = true;
        rig.internet = true;
        rig.clock.advance(5min);
        QCOMPARE(rig.scans.size(), 1);
        rig.clock.advance(55min);
        QCOMPARE(rig.tests.size(), 1);
    }

    void aChangedPeriodStartsAgainFromNow()
    {
        Rig rig;
        rig.schedule->setPeriods(15min, 6h);
        rig.clock.advance(10min);
        const milliseconds changedAt = rig.clock.now();
        rig.schedule->setPeriods(5min, 6h);
        QCOMPARE(rig.schedule->nextScanAt(), std::optional<milliseconds>(changedAt + 5min));
        QCOMPARE(rig.schedule->nextTestAt(), std::optional<milliseconds>(changedAt - 10min + 6h));
        rig.schedule->setPeriods(0min, 6h);
        QCOMPARE(rig.schedule->nextScanAt(), std::nullopt);
        rig.clock.advance(1h);
        QVERIFY(rig.scans.isEmpty());
    }

    // After a restart the checks carry on from the last stored results: a test ten minutes ago with
    // a period of an hour comes fifty minutes later; one from long ago comes at once.
    void resumesFromTheLastResults()
    {
        Rig rig;
        rig.schedule->setPeriods(15min, 1h);
        const milliseconds now = rig.clock.now();
        rig.offsets = {60000};
        rig.schedule->resumeFrom(now - 20min, now - 10min);
        QCOMPARE(rig.schedule->nextScanAt(), std::optional<milliseconds>(now));
        QCOMPARE(rig.schedule->nextTestAt(), std::optional<milliseconds>(now + 50min + 60000ms));
        rig.clock.advance(0ms);
        QCOMPARE(rig.scans.size(), 1);
        rig.schedule->resumeFrom(std::nullopt, std::nullopt);
        QCOMPARE(rig.schedule->nextTestAt(), std::optional<milliseconds>(now + 50min + 60000ms));
    }

    // The clock is set back an hour ten minutes after the last scan: the next scan still comes five
    // minutes later, not an hour and five minutes, and so does the speed test.
    void aClockSetBackKeepsTheSpacing()
    {
        Rig rig;
        const milliseconds start = rig.clock.now();
        rig.schedule->setPeriods(15min, 1h);
        rig.clock.advance(10min);
        rig.clock.setTimeBack(1h);
        QCOMPARE(rig.schedule->nextScanAt(), std::optional<milliseconds>(start + 15min - 1h));
        rig.clock.advance(5min);
        QCOMPARE(rig.scans, (QList<milliseconds>{start + 15min - 1h}));
        rig.clock.advance(45min);
        QCOMPARE(rig.tests, (QList<milliseconds>{start + 1h - 1h}));
        QCOMPARE(rig.scans.size(), 4);
    }

    // The wall clock notices a set-back when it looks again while a check is planned; a plan made
    // after a pause starts on the new time.
    void theWallClockNoticesASetBack()
    {
        struct FakeWall : SystemScheduleClock
        {
            milliseconds wall{1772896500000};
            milliseconds now() const override { return wall; }
        } clock;
        QSignalSpy back(&clock, &ScheduleClock::setBack);
        const milliseconds start = clock.wall;
        clock.wakeAt(start + 10min);
        clock.wall = start - 1h;
        clock.wakeAt(start + 10min);
        QCOMPARE(back.size(), 1);
        const auto by = back.takeFirst().at(0).value<milliseconds>();
        QVERIFY2(by >= 1h && by < 1h + 5s, qPrintable(QString::number(by.count())));

        clock.wall -= 2s; // the clock being disciplined
        clock.wakeAt(start + 10min);
        QCOMPARE(back.size(), 0);

        clock.stop();
        clock.wall -= 3h;
        clock.wakeAt(clock.wall + 15min);
        QCOMPARE(back.size(), 0);
        clock.stop();
    }

    // The PC slept through three hours: one scan when it wakes, not twelve, and the next a period on.
    void aLongSleepRunsOneCheck()
    {
        Rig rig;
        const milliseconds start = rig.clock.now();
        rig.schedule->setPeriods(15min, 0h);
        rig.clock.stop(); // asleep: no wake-up on the way
        rig.clock.advance(3h + 1min);
        rig.clock.wakeAt(rig.clock.now());
        rig.clock.advance(0ms);
        QCOMPARE(rig.scans.size(), 1);
        QCOMPARE(rig.schedule->nextScanAt(), std::optional<milliseconds>(start + 3h + 15min));
    }
};

QTEST_GUILESS_MAIN(TestCheckSchedule)
#include "tst_check_schedule.moc"
