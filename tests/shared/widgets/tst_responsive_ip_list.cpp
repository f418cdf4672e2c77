/*
 * Checks how ResponsiveIpList::layout splits a list of addresses into chips that fit a rectangle
 * plus a "+N" overflow marker, and what overflowTooltip lists for the hidden addresses. The
 * helpers rebuild the expected width of every chip from the same font and padding the widget uses.
 * This lets the data rows sit exactly at the width where all chips fit, and one pixel below it.
 * Each row compares the chip count, whether a marker exists and its text, and the tooltip. Every
 * row also checks that an empty list yields no chips.
 */
#include "private_home.h"
#include "shared/widgets/responsive_ip_list.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

namespace {

const QStringList kAddresses = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.7"),
                                QStringLiteral("192.168.100.200")};

int chip(const QString &text, const QFont &font)
{
    // The test's model of one chip's width is the text advance, padding on both sides and 2 more
    // pixels; the boundary rows below only hold while this matches what layout measures.
    return QFontMetrics(font).horizontalAdvance(text) + 2 * ResponsiveIpList::kHorizontalPadding + 2;
}

// Every chip and the gaps between them, without the "+99" reserve.
int allChips()
{
    int width = 0;
    for (const QString &address : kAddresses)
        width += chip(address, ResponsiveIpList::chipFont()) + (width > 0 ? 4 : 0);
    return width;
}

} // namespace

class TestResponsiveIpList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }

    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("chips");
        QTest::addColumn<QString>("overflow");
        QTest::addColumn<QString>("tooltip");
        // At 20 px no chip fits, so all three addresses go to the overflow and the tooltip lists
        // them one per line.
        QTest::newRow("too narrow for any chip: +3 holds them all")
            << 20 << 0 << QStringLiteral("+3") << kAddresses.join(QLatin1Char('\n'));
        // At exactly the summed width all three chips fit with no marker, so the tooltip is empty.
        QTest::newRow("exactly all chips, no room for the reserve")
            << allChips() << 3 << QString() << QString();
        // One pixel short, the last chip no longer fits; it folds into "+1" and is the only
        // tooltip line.
        QTest::newRow("one pixel less: the last folds")
            << allChips() - 1 << 2 << QStringLiteral("+1") << QStringLiteral("192.168.100.200");
    }

    void layout()
    {
        QFETCH(int, width);
        QFETCH(int, chips);
        QFETCH(QString, overflow);
        QFETCH(QString, tooltip);
        const auto laid = ResponsiveIpList::layout(kAddresses, QRect(0, 0, width, 30));
        QCOMPARE(laid.chips.size(), chips);
        QCOMPARE(laid.overflow.isNull(), overflow.isEmpty());
        if (!overflow.isEmpty())
            QCOMPARE(QStringLiteral("+%1").arg(laid.hidden.size()), overflow);
        QCOMPARE(ResponsiveIpList::overflowTooltip(laid), tooltip);
        QVERIFY(ResponsiveIpList::layout({}, QRect(0, 0, 500, 30)).chips.isEmpty());
    }
};

LANORIX_UI_TEST_MAIN(TestResponsiveIpList)
#include "tst_responsive_ip_list.moc"
