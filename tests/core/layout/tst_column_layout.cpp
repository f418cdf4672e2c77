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
};

QTEST_GUILESS_MAIN(TestColumnLayout)
#include "tst_column_layout.moc"
