/*
 * Checks the shared widgets one slot at a time, mostly through their public state, their
 * accessible interfaces and the pixels of grab() images. Pixel checks prove that a colour is
 * actually painted and not just stored. Slots that depend on global theme state set it themselves:
 * they apply a scheme before building widgets, and they enable animations only for the slot that
 * needs them and then disable them again. Data-driven slots run one card or one animation asset
 * per row.
 */
#include "core/connectivity/connectivity_controller.h"
#include "shared/styles/orvix_style.h"
#include "shared/widgets/app_card_shell.h"
#include "shared/widgets/banner_ad_widget.h"
#include "shared/widgets/blinking_highlight.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/header_card.h"
#include "shared/widgets/information_card.h"
#include "shared/widgets/loading_animation.h"
#include "shared/widgets/lottie_widget.h"
#include "shared/widgets/network_status_indicator.h"
#include "shared/widgets/orvix_button.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestKit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareUiTest(); }

    void textStylesUseTheBundledInter()
    {
        const QFont h2 = OrvixStyle::h2();
        QCOMPARE(h2.pixelSize(), 20);
        QCOMPARE(h2.weight(), QFont::Weight(600));
        QCOMPARE(OrvixStyle::statNumber().pixelSize(), 24);
        QCOMPARE(OrvixStyle::subtitle1().pixelSize(), 12);
        // Resolved from the resources, not a fallback family.
        QCOMPARE(QFontInfo(OrvixStyle::text()).family(), QStringLiteral("Inter"));
    }

    void orvixButtonDefaultsToBlue()
    {
        OrvixButton plain(QStringLiteral("Scan"), 120);
        // Without a colour argument the button takes a default fill; its label also becomes its
        // object name, and its height is 35 whatever width is given.
        QCOMPARE(plain.color(), QColor(0xFF2F8BED));
        QCOMPARE(plain.objectName(), QStringLiteral("Scan"));
        QCOMPARE(plain.size(), QSize(120, 35));
        OrvixButton red(QStringLiteral("Delete"), 80, QColor(0xFFD23718));
        QCOMPARE(red.color(), QColor(0xFFD23718));
        // Drawn in its colour: the middle of the left edge region is the fill.
        red.show();
        const QImage image = red.grab().toImage();
        QCOMPARE(image.pixelColor(4, image.height() / 2).rgb(), QColor(0xFFD23718).rgb());
        QSignalSpy tapped(&red, &OrvixButton::clicked);
        QTest::mouseClick(&red, Qt::LeftButton);
        QCOMPARE(tapped.count(), 1);
    }

    void headerCardGlyphFollowsCollapsed()
    {
        HeaderCard header(QStringLiteral("Speed"), true);
        // Built collapsed (true), so this is the collapsed glyph; toggling twice must bring back
        // exactly the same glyph.
        const QString closed = header.indicatorGlyph();
        header.setCollapsed(false);
        QVERIFY(header.indicatorGlyph() != closed);
        header.setCollapsed(true);
        QCOMPARE(header.indicatorGlyph(), closed);
        QSignalSpy tapped(&header, &HeaderCard::tapped);
        header.resize(300, 40);
        header.show();
        QTest::mouseClick(&header, Qt::LeftButton);
        QTest::keyClick(&header, Qt::Key_Space);
        // A click and a Space press each emit tapped, giving two.
        QCOMPARE(tapped.count(), 2);
    }

    void headerCardReadsAsOneButton()
    {
        HeaderCard header(QStringLiteral("Speed"), true);
        header.show();
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(&header);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Speed"));
        // Built collapsed, so the accessible state reports collapsed and not expanded.
        QVERIFY(button->state().collapsed && !button->state().expanded);
        // The arrow glyph is not read out as a character of its own.
        QCOMPARE(button->childCount(), 0);
        QSignalSpy tapped(&header, &HeaderCard::tapped);
        // The accessible press action emits tapped just like a click.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tapped.count(), 1);
        header.setCollapsed(false);
        // The interface obtained earlier reflects the new state without being queried again.
        QVERIFY(button->state().expanded && !button->state().collapsed);
    }

    void informationCardOpensAndCloses_data()
    {
        QTest::addColumn<bool>("startExpanded");
        QTest::newRow("dashboard card, open") << true;
        QTest::newRow("history chart, closed") << false;
    }
    void informationCardOpensAndCloses()
    {
        QFETCH(bool, startExpanded);
        // QPointer lets the final check detect whether the card deleted the content while it was
        // closed.
        QPointer<QLabel> content = new QLabel(QStringLiteral("chart"));
        InformationCard card(QStringLiteral("Speed"), content, startExpanded);
        card.resize(500, 400);
        card.show();
        // Starts in the given state, and each header click flips it: open, closed, open, or the
        // reverse; the check comes before each click, so the state after the last click is not
        // checked.
        for (bool open : {startExpanded, !startExpanded, startExpanded}) {
            QCOMPARE(card.isHide(), !open);
            QCOMPARE(card.header()->isCollapsed(), !open);
            // The body has one fixed height per state rather than following its content's size.
            QCOMPARE(card.body()->height(),
                     open ? InformationCard::kOpenBodyHeight : InformationCard::kClosedBodyHeight);
            QCOMPARE(content->isVisible(), open);
            QTest::mouseClick(card.header(), Qt::LeftButton);
        }
        QVERIFY(content); // kept alive while closed
    }

    void blinkingHighlightNeverFadesOut()
    {
        // Animations are switched on through a static call for this slot only and switched off
        // again at the end.
        Theme::setAnimationsEnabled(true);
        BlinkingHighlight blink(new QLabel(QStringLiteral("LIVE")));
        blink.show();
        QVERIFY(blink.isAnimating());
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(50);
            // The 1e-9 tolerance allows for floating-point rounding at the lowest point of the
            // blink.
            QVERIFY(blink.opacity() >= BlinkingHighlight::kMinOpacity - 1e-9);
            QVERIFY(blink.opacity() <= 1.0);
        }
        blink.hide();
        // Hiding the widget stops the animation.
        QVERIFY(!blink.isAnimating());
        Theme::setAnimationsEnabled(false);
    }

    void packagedAnimationsPlay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("loading") << ":/assets/animation/loading.json";
        QTest::newRow("empty") << ":/assets/animation/empty.json";
    }
    void packagedAnimationsPlay()
    {
        QFETCH(QString, path);
        LottieWidget widget(path);
        QVERIFY(widget.isLoaded());
        // More than one frame shows the asset really animates rather than being a still picture.
        QVERIFY(widget.frameCount() > 1);
        widget.resize(160, 160);
        widget.show();
        // Something is drawn in the middle area.
        const QImage image = widget.grab().toImage();
        int painted = 0;
        // Samples every fourth pixel in each direction; at a device pixel ratio of 1 that is 40 ×
        // 40 = 1600 samples, and more than 20 must be non-transparent and differ from the window
        // colour.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                painted += qAlpha(image.pixel(x, y)) > 0 &&
                           image.pixelColor(x, y) != widget.palette().color(QPalette::Window);
        QVERIFY(painted > 20);
    }

    void loadingAnimationUsesItsAsset()
    {
        LoadingAnimation loading;
        QVERIFY(loading.isLoaded());
    }

    void bannerDrawsNothing()
    {
        QWidget parent;
        auto *banner = new BannerAdWidget(&parent);
        parent.show();
        // The banner stays unloaded, hidden and 0×0 even after its parent is shown.
        QVERIFY(!banner->isLoaded());
        QVERIFY(!banner->isVisible());
        QCOMPARE(banner->size(), QSize(0, 0));
    }

    void cardShellUsesThemedColours()
    {
        // The dark scheme is applied only to read themed() colours; the light scheme applied next
        // is the one the card is built with.
        Theme::apply(ColorScheme::fromSeed(QColor(0xFF4D2FED), Brightness::Dark));
        AppCardShellStyle dark = AppCardShellStyle::themed();
        QCOMPARE(dark.backgroundColor, QColor(0xFF27272A));
        QCOMPARE(dark.borderColor, QColor(0xFF3F3F46));
        Theme::apply(ColorScheme::fromSeed(QColor(0xFF2F8BED), Brightness::Light));
        AppCardShell card(QStringLiteral("Header"), new QLabel(QStringLiteral("Body")));
        QCOMPARE(card.cardStyle().backgroundColor, QColor(Qt::white));
        card.resize(300, 160);
        card.show();
        const QImage image = card.grab().toImage();
        const QPoint middle = card.cardRect().center();
        // Sampled at the card's horizontal centre, 4 px above its bottom edge, which is inside the
        // fill.
        QCOMPARE(image.pixelColor(middle.x(), card.cardRect().bottom() - 4).rgb(), QColor(Qt::white).rgb());
        // The header label is found by its object name, so renaming it breaks this check.
        auto *header = card.findChild<QLabel *>(QStringLiteral("cardHeader"));
        QCOMPARE(header->font().weight(), QFont::Medium);
        QCOMPARE(header->palette().color(QPalette::WindowText), QColor(0xFF09090B));
    }

    void cardShellFollowsItsSize()
    {
        // The card's box is kept between paints: a card that grows must not show the old box.
        Theme::apply(ColorScheme::fromSeed(QColor(0xFF2F8BED), Brightness::Light));
        AppCardShell card(QStringLiteral("Header"), new QLabel(QStringLiteral("Body")));
        card.resize(300, 160);
        card.show();
        // The first grab paints at the old size, so the card's box is computed and kept before the
        // resize.
        card.grab();
        const int oldBottom = card.cardRect().bottom();
        card.resize(300, 260);
        const QImage image = card.grab().toImage();
        const int x = card.cardRect().center().x();
        // The old bottom edge now lies inside the card and must be filled, not show a stale
        // border.
        QCOMPARE(image.pixelColor(x, oldBottom).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(image.pixelColor(x, card.cardRect().bottom() - 4).rgb(), QColor(Qt::white).rgb());
        // The bottom row itself is the border, which differs from the fill.
        QVERIFY(image.pixelColor(x, card.cardRect().bottom()).rgb() != QColor(Qt::white).rgb()); // the border
    }

    void elidedLabelReadsWholeToScreenReaders()
    {
        const QString text = QStringLiteral("Sem acesso à internet. Verifique a sua conexão.");
        ElidedLabel label(text, 1);
        label.resize(60, 20);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // At 60 px wide the sentence cannot fit, so the label must report itself elided.
        QVERIFY(label.isElided());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&label);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::StaticText);
        // Screen readers get the whole text, not the elided text drawn on screen.
        QCOMPARE(accessible->text(QAccessible::Name), text);
        label.setText(QStringLiteral("Conectado"));
        // setText updates the accessible name as well.
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Conectado"));
    }

    void statusIndicatorStates()
    {
        NetworkStatusIndicator none(nullptr);
        QCOMPARE(none.dotColor().rgb(), QColor(0xFF9CA3AF).rgb());
        // Alpha is compared within 0.01 of 0.5 because it is stored as a whole number out of 255.
        QVERIFY(std::abs(none.dotColor().alphaF() - 0.5f) < 0.01f);
        const QString checking = none.text();

        // A name every machine resolves by itself: no network needed.
        ConnectivityController connectivity(QStringLiteral("localhost"), std::chrono::seconds(10),
                                            std::chrono::seconds(3));
        NetworkStatusIndicator indicator(&connectivity);
        // Before initialize the indicator shows the same text as with no controller at all.
        QCOMPARE(indicator.text(), checking);
        connectivity.initialize();
        // QTRY_COMPARE polls until the colour changes after the first check succeeds, or fails
        // when its default timeout runs out.
        QTRY_COMPARE(indicator.dotColor(), QColor(0xFF00865B));
        QVERIFY(indicator.text() != checking);
        connectivity.dispose();
    }
};

QTEST_MAIN(TestKit)
#include "tst_widget_kit.moc"
