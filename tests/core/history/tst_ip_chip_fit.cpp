/*
 * Tests two chip layout helpers. fittingChipCount says how many address chips fit on one line
 * before the rest fold into a "+N" overflow chip of the given width. wrapChips gives each chip an
 * x offset and a line number when the chips flow over several lines. Each helper is table-driven:
 * its _data slot lists the chip widths, the available room and the expected result, and the
 * matching slot compares the function's output against them.
 */
#include "core/history/ip_chip_fit.h"

#include <QTest>

class TestIpChipFit : public QObject
{
    Q_OBJECT

private slots:
    void fittingChipCount_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("shown");

        // With no chips nothing is shown, even though there is plenty of room.
        QTest::newRow("no addresses") << QList<int>{} << 30 << 500 << 0;
        // 50 + 4 + 50 + 4 + 50 = 158: all three fit, though not with the +99 reserve after the second.
        QTest::newRow("exactly all, reserve only while more follow")
            << QList<int>{50, 50, 50} << 30 << 158 << 3;
        QTest::newRow("one pixel short: the last folds into +N") << QList<int>{50, 50, 50} << 30 << 157 << 2;
        // The first chip is never shrunk or cut: if it alone is wider than the room, zero chips
        // are shown.
        QTest::newRow("too narrow for the first chip") << QList<int>{50, 50} << 30 << 40 << 0;
        QTest::newRow("single chip needs only itself") << QList<int>{50} << 30 << 50 << 1;
        QTest::newRow("second fits with the reserve") << QList<int>{50, 50, 50, 50} << 30 << 142 << 2;
        // Zero available width shows nothing, even for a single narrow chip.
        QTest::newRow("zero width") << QList<int>{10} << 30 << 0 << 0;
    }

    void fittingChipCount()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, overflow);
        QFETCH(int, available);
        QFETCH(int, shown);
        QCOMPARE(::fittingChipCount(widths, overflow, available), shown);
    }

    void wrapChips_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<int>("lineCount");

        // An empty width list gives empty position lists and zero lines, not one empty line.
        QTest::newRow("none") << QList<int>{} << 100 << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("one line") << QList<int>{40, 40} << 84 << QList<int>{0, 44} << QList<int>{0, 0} << 1;
        QTest::newRow("wraps") << QList<int>{40, 40, 40} << 100 << QList<int>{0, 44, 0} << QList<int>{0, 0, 1}
                               << 2;
        // A chip wider than the line is still placed at x 0 on a line of its own, and the next
        // chip starts a new line.
        QTest::newRow("wider than the line takes its own")
            << QList<int>{150, 20} << 100 << QList<int>{0, 0} << QList<int>{0, 1} << 2;
    }

    void wrapChips()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, available);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, lines);
        QFETCH(int, lineCount);
        // The expected x offsets here assume kChipGap is 4 pixels, as in the 44 offsets above.
        const ChipWrap wrap = ::wrapChips(widths, available, kChipGap);
        QCOMPARE(wrap.x, xs);
        QCOMPARE(wrap.line, lines);
        QCOMPARE(wrap.lines, lineCount);
    }
};

QTEST_APPLESS_MAIN(TestIpChipFit)
#include "tst_ip_chip_fit.moc"
