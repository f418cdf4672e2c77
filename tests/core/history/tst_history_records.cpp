/*
 * Tests for the HistoryRecords text and statistics helpers. The first data table checks date,
 * speed, ping and file-stem formatting. The next checks how comma-separated address strings are
 * split and counted. The last two check the reversal of newest-first records into chart points and
 * the ranking of addresses by how many scans contain them.
 */
#include "core/history/history_records.h"

#include <QDate>
#include <QTest>

namespace {

// Fixed id and date. Only the address string varies, since the ranking test counts addresses only.
ScanHistory scan(const QString &ips)
{
    return {1, QStringLiteral("2026-12-14T09:05:00.000"), ips};
}

} // namespace

class TestHistoryRecords : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The time appears once.
        QTest::newRow("date") << HistoryRecords::dateText(QStringLiteral("2026-12-14T09:05:31.123456"))
                              << QStringLiteral("14/12 09:05");
        // Text that does not parse as a date comes back unchanged instead of empty.
        QTest::newRow("damaged date shown as stored")
            << HistoryRecords::dateText(QStringLiteral("yesterday")) << QStringLiteral("yesterday");
        // Rates are megabits per second; only CSV cells keep the " MB" of files written before.
        QTest::newRow("speed") << HistoryRecords::speedText(QStringLiteral("95.5"))
                               << QStringLiteral("95.50 Mbps");
        // Non-numeric text formats as zero, still with two decimals and the unit.
        QTest::newRow("speed not a number")
            << HistoryRecords::speedText(QStringLiteral("n/a")) << QStringLiteral("0.00 Mbps");
        // Same number as above; only the unit label changes to the CSV-compatible one.
        QTest::newRow("speed in a CSV cell")
            << HistoryRecords::speedText(QStringLiteral("95.5"), HistoryRecords::SpeedLabel::CsvCompatible)
            << QStringLiteral("95.50 MB");
        // Ping is rounded to the nearest whole number, not truncated: 23.6 gives "24".
        QTest::newRow("ping in whole milliseconds") << HistoryRecords::pingText(23.6) << QStringLiteral("24");
        // Both stems carry the date as year-month-day with zero padding, so 7 March appears as
        // 2026-03-07.
        QTest::newRow("stems") << HistoryRecords::speedFileStem(QDate(2026, 3, 7)) + QLatin1Char(' ') +
                                      HistoryRecords::scanFileStem(QDate(2026, 3, 7))
                               << QStringLiteral("historico_velocidade_2026-03-07 historico_scan_2026-03-07");
    }

    // The values are computed while the data table is built, so this only compares the pairs.
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("ips");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<int>("count");
        // An empty string yields no addresses and a count of 0, not one empty entry.
        QTest::newRow("none") << QString() << QStringList{} << 0;
        QTest::newRow("one") << QStringLiteral("10.0.0.1") << QStringList{QStringLiteral("10.0.0.1")} << 1;
        // The space after the comma is dropped from the second address.
        QTest::newRow("trimmed") << QStringLiteral("10.0.0.1, 10.0.0.7")
                                 << QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.7")} << 2;
    }

    void addresses()
    {
        QFETCH(QString, ips);
        QFETCH(QStringList, addresses);
        QFETCH(int, count);
        QCOMPARE(HistoryRecords::addresses(ips), addresses);
        QCOMPARE(HistoryRecords::addressCount(ips), count);
    }

    // Oldest first, from records that come newest first.
    void chartPoints()
    {
        // Ids 2 and 1 arrive newest first. The older record has no addresses, so its device count
        // is 0.
        const QList<ScanHistory> newestFirst = {
            {2, QStringLiteral("2026-12-15T10:00:00.000"), QStringLiteral("a,b,c")},
            {1, QStringLiteral("2026-12-14T10:00:00.000"), QString()}};
        const HistoryRecords::ChartPoints points =
            HistoryRecords::chartPoints(newestFirst, [](const ScanHistory &s) { return s.deviceCount(); });
        // Reversed to oldest first: the empty scan's 0 precedes the 3 of "a,b,c", and the dates
        // follow the same order.
        QCOMPARE(points.values, (QList<double>{0.0, 3.0}));
        QCOMPARE(points.dates, (QStringList{QStringLiteral("2026-12-14T10:00:00.000"),
                                            QStringLiteral("2026-12-15T10:00:00.000")}));
    }

    void mostFrequentAddresses()
    {
        // Ten distinct addresses: seven bars. 10.0.0.1 is in all five scans, 10.0.0.2 in three.
        QList<ScanHistory> scans;
        // Five scans that each hold 10.0.0.1. The first three are then replaced by richer lists.
        for (int i = 0; i < 5; ++i)
            scans << scan(QStringLiteral("10.0.0.1"));
        scans[0] = scan(QStringLiteral("10.0.0.1,10.0.0.2,10.0.0.3,10.0.0.4,10.0.0.5"));
        scans[1] = scan(QStringLiteral("10.0.0.6, 10.0.0.1,10.0.0.7,10.0.0.2,,10.0.0.8"));
        scans[2] = scan(QStringLiteral("10.0.0.9,10.0.0.10,10.0.0.1,10.0.0.2"));
        scans << scan(QString());
        // Ten distinct addresses are cut to the limit of 7, with the highest counts first.
        const auto bars = HistoryRecords::mostFrequentAddresses(scans, 7);
        QCOMPARE(bars.size(), 7);
        QCOMPARE(bars[0], (QPair<QString, int>{QStringLiteral("10.0.0.1"), 5}));
        QCOMPARE(bars[1], (QPair<QString, int>{QStringLiteral("10.0.0.2"), 3}));
        // The remaining five bars are all singletons. Which of the eight tied addresses appear is
        // not checked.
        for (int i = 2; i < bars.size(); ++i)
            QCOMPARE(bars[i].second, 1);
        // With no scans and the default limit, the result is empty.
        QVERIFY(HistoryRecords::mostFrequentAddresses({}).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestHistoryRecords)
#include "tst_history_records.moc"
