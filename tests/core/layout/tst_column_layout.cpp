/*
 * Pins the width breakpoints and card widths of four screen layouts: network details, settings,
 * home and summary. The expected card widths fit the width minus padding and the gaps between
 * columns, divided by the column count and rounded down. For example, settings at 1000 gives
 * (1000−48−8)/2 = 472.
 */
#include "core/layout/column_layout.h"

#include <QTest>

class TestColumnLayout : public QObject
{
    Q_OBJECT
private slots:
    void networkDetailsColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Any width up to 599, zero included, gives two columns; from 600 there are three, and
        // from 800 there are four.
        QTest::newRow("nothing") << 0 << 2;
        QTest::newRow("450") << 450 << 2;
        QTest::newRow("599") << 599 << 2;
        QTest::newRow("600") << 600 << 3;
        QTest::newRow("700") << 700 << 3;
        QTest::newRow("800") << 800 << 4;
        QTest::newRow("1600") << 1600 << 4;
    }
    void networkDetailsColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(NetworkDetailsLayout::columns(width), columns);
    }

    void settingsCards_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        // With one column no gap is taken: 799−48 = 751. A width below the padding gives 0, not a
        // negative width.
        QTest::newRow("799") << 799 << 1 << 751;
        QTest::newRow("800") << 800 << 2 << 372;
        QTest::newRow("1000") << 1000 << 2 << 472;
        QTest::newRow("1920") << 1920 << 2 << 932;
        QTest::newRow("narrower than the padding") << 30 << 1 << 0;
    }
    void settingsCards()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        QCOMPARE(SettingsLayout::columns(width), columns);
        QCOMPARE(SettingsLayout::cardWidth(width), cardWidth);
    }

    void homeCards_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        // 864−40−12 = 812, split into two columns of 406. One pixel narrower gives one column of
        // 823.
        QTest::newRow("864: two columns") << 864 << 2 << 406;
        QTest::newRow("863: one column") << 863 << 1 << 823;
        QTest::newRow("2000: still two") << 2000 << 2 << 974;
    }
    void homeCards()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        QCOMPARE(HomeLayout::columns(width), columns);
        QCOMPARE(HomeLayout::cardWidth(width), cardWidth);
    }

    void summaryCards_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        // There is no padding and the gap is 12: (768−36)/4 = 183. At 767, (767−24)/3 = 247.67
        // rounds down to 247, and at 575, (575−12)/2 gives 281.
        QTest::newRow("768: four in a row") << 768 << 4 << 183;
        QTest::newRow("767: three") << 767 << 3 << 247;
        QTest::newRow("575: two") << 575 << 2 << 281;
        QTest::newRow("383: one") << 383 << 1 << 383;
        QTest::newRow("2000: never more than four") << 2000 << 4 << 491;
    }
    void summaryCards()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        QCOMPARE(SummaryLayout::columns(width), columns);
        QCOMPARE(SummaryLayout::cardWidth(width), cardWidth);
    }
};

QTEST_GUILESS_MAIN(TestColumnLayout)
#include "tst_column_layout.moc"
