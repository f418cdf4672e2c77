/*
 * Tests of AppShell's routing, responsive layout, back handling and look. countingRoutes swaps
 * each real route's builder for one that counts builds per key and shows a label named after the
 * key, so a test can tell which view is shown and whether it was rebuilt. makeShell builds a fresh
 * shell with those routes and an exit handler that only counts, and cleanup destroys it after each
 * test. The appearance tests instead build their own shell from empty bootstrap data after
 * applying a theme.
 */
#include "app/app_theme.h"
#include "app/view/app_routes.h"
#include "app/view/app_shell.h"
#include "app/view/base_page.h"
#include "app/view/sidebar/sidebar.h"
#include "app/view/sidebar/sidebar_drawer.h"
#include "app/view/sidebar/sidebar_entry.h"
#include "shared/widgets/icon_button.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The widget as it is drawn, once shown.
QImage grabShown(QWidget &w)
{
    // Shows the widget, waits until it is exposed and flushes pending events before grabbing; the
    // image is empty when the window is never exposed.
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return {};
    QCoreApplication::processEvents();
    return w.grab().toImage();
}

// The exit dialog is its own top-level window, so it is looked for among top-level widgets by
// object name, visibility and the shell as parent; nullptr when none is open.
QDialog *openDialog(QWidget *shell)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("exitDialog") && w->isVisible() && w->parentWidget() == shell)
            return qobject_cast<QDialog *>(w);
    }
    return nullptr;
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private:
    // Number of builds per route key since the last makeShell.
    QMap<QString, int> m_builds;
    // Default-constructed bootstrap data passed to every shell that makeShell builds.
    BootstrapData m_data;
    std::unique_ptr<AppShell> m_shell;
    // How often the shell called its exit handler; cleanup resets it.
    int m_exits = 0;

    // Keeps each real key, so the sidebar entries still match, but the builder counts the build
    // and returns a QLabel with the key as its text. For example, "history" gives a body reading
    // "history" under the title "Title history".
    QList<AppRoute> countingRoutes()
    {
        QList<AppRoute> routes;
        for (const AppRoute &real : appRoutes()) {
            const QString key = real.key;
            // key is captured by value, as the builder runs long after this loop has ended.
            routes << AppRoute{key, [this, key](const ViewContext &) {
                                   ++m_builds[key];
                                   auto *body = new QLabel(key);
                                   body->setObjectName(QStringLiteral("body_") + key);
                                   return ShellView{QStringLiteral("Title ") + key, body, {}};
                               }};
        }
        return routes;
    }

    void makeShell(int width)
    {
        // Cleared before the constructor builds home, so home's count starts at 1.
        m_builds.clear();
        m_shell = std::make_unique<AppShell>(m_data, countingRoutes());
        m_shell->setExitHandler([this] { ++m_exits; });
        m_shell->resize(width, 600);
        m_shell->show();
        m_shell->activateWindow();
        // An active window lets the keyboard tests deliver their keys to the shell.
        QVERIFY(QTest::qWaitForWindowActive(m_shell.get()));
    }

    QString shownBody() const
    {
        // Empty when the page's body is not a QLabel.
        auto *label = qobject_cast<QLabel *>(m_shell->currentPage()->body());
        return label ? label->text() : QString();
    }

private slots:
    void initTestCase() { prepareUiTest(); }
    void cleanup()
    {
        // Destroyed after every test so no window or dialog carries over to the next one.
        m_shell.reset();
        m_exits = 0;
    }

    void startsOnHome()
    {
        makeShell(1280);
        QCOMPARE(m_shell->currentRoute(), QStringLiteral("home"));
        QCOMPARE(shownBody(), QStringLiteral("home"));
        QCOMPARE(m_shell->currentPage()->title(), QStringLiteral("Title home"));
        QCOMPARE(m_builds.value(QStringLiteral("home")), 1);
    }

    void layoutSwitchesAt900_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // 899 and 900 pin the breakpoint: from 900 wide the sidebar shows, and below it the page
        // has a menu button and a drawer.
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
        QTest::newRow("1280") << 1280 << true;
    }
    void layoutSwitchesAt900()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        makeShell(width);
        QCOMPARE(m_shell->isWide(), wide);
        QCOMPARE(m_shell->sidebar()->isVisible(), wide);
        // The sidebar keeps its fixed width whether it is shown or not.
        QCOMPARE(m_shell->sidebar()->width(), Sidebar::kWidth);
        BasePage *page = m_shell->currentPage();
        QCOMPARE(page->hasDrawer(), !wide);
        QCOMPARE(page->menuButton()->isVisible(), !wide);
        QCOMPARE(page->titleBar()->height(),
                 wide ? BasePage::kWideTitleBarHeight : BasePage::kNarrowTitleBarHeight);
        if (!wide) {
            // The menu button opens the drawer; choosing an entry closes it, then switches.
            QVERIFY(!m_shell->drawer()->isOpen());
            page->menuButton()->click();
            QVERIFY(m_shell->drawer()->isOpen());
            QVERIFY(m_shell->drawer()->isVisible());
            m_shell->drawer()->sidebar()->entry(QStringLiteral("settings"))->click();
            QVERIFY(!m_shell->drawer()->isOpen());
            QCOMPARE(m_shell->currentRoute(), QStringLiteral("settings"));
            QVERIFY(m_shell->currentPage()->hasDrawer());
        }
    }

    void resizingAcrossTheBreakpointChangesLayout()
    {
        makeShell(1280);
        m_shell->resize(880, 600);
        // Polled, as the layout follows the resize event rather than the resize call.
        QTRY_VERIFY(!m_shell->isWide());
        QVERIFY(!m_shell->sidebar()->isVisible());
        QVERIFY(m_shell->currentPage()->menuButton()->isVisible());
        // Exactly 900 turns the shell wide again, so the bound is inclusive.
        m_shell->resize(900, 600);
        QTRY_VERIFY(m_shell->isWide());
        QVERIFY(m_shell->sidebar()->isVisible());
    }

    void selectingViews()
    {
        makeShell(1280);
        Sidebar *sidebar = m_shell->sidebar();
        // A QPointer turns null when its page is deleted, which shows whether leaving home frees
        // it.
        QPointer<BasePage> homePage = m_shell->currentPage();
        // The shown view: nothing happens, nothing is rebuilt.
        sidebar->entry(QStringLiteral("home"))->click();
        QCOMPARE(m_shell->currentPage(), homePage.data());
        QCOMPARE(m_builds.value(QStringLiteral("home")), 1);
        // Another view replaces it and takes the highlight.
        QTest::mouseClick(sidebar->entry(QStringLiteral("history")), Qt::LeftButton);
        QCOMPARE(m_shell->currentRoute(), QStringLiteral("history"));
        QCOMPARE(shownBody(), QStringLiteral("history"));
        QVERIFY(sidebar->entry(QStringLiteral("history"))->isSelected());
        QVERIFY(!sidebar->entry(QStringLiteral("home"))->isSelected());
        QTRY_VERIFY(homePage.isNull()); // not kept alive
        // Unknown keys are ignored; coming back builds the view anew.
        m_shell->_handleViewChange(QStringLiteral("nowhere"));
        QCOMPARE(m_shell->currentRoute(), QStringLiteral("history"));
        m_shell->_handleViewChange(QStringLiteral("home"));
        // Coming back to home raises its build count from 1 to 2.
        QCOMPARE(m_builds.value(QStringLiteral("home")), 2);
    }

    void keyboardReachesTheSidebar()
    {
        makeShell(1280);
        SidebarEntry *about = m_shell->sidebar()->entry(QStringLiteral("about"));
        // Focus on the entry lets Return reach it, as for a keyboard user.
        about->setFocus();
        QTest::keyClick(about, Qt::Key_Return);
        QCOMPARE(m_shell->currentRoute(), QStringLiteral("about"));
    }

    // The sidebar's two divider lines are drawn, but nothing unnamed of them reaches a screen
    // reader: no frame without a name anywhere in the sidebar's accessibility tree.
    void sidebarDividersStayOutOfTheAccessibilityTree()
    {
        makeShell(1280);
        QStringList unnamedFrames;
        // Walks the accessibility tree recursively, skipping null children, and records the class
        // name of each Border node that has an empty name.
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface *child = node->child(i);
                if (!child)
                    continue;
                if (child->role() == QAccessible::Border && child->text(QAccessible::Name).isEmpty())
                    unnamedFrames << QString::fromLatin1(child->object()->metaObject()->className());
                walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(m_shell->sidebar()));
        QCOMPARE(unnamedFrames, QStringList{});

        // Checks that the dividers are still drawn by scanning one column in the middle of the
        // sidebar, in device pixels, for rows of the outline color.
        const QImage image = m_shell->sidebar()->grab().toImage();
        const QRgb line = Theme::current().outlineVariant.rgb();
        const int x = int(Sidebar::kWidth / 2 * image.devicePixelRatio());
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += image.pixelColor(x, y).rgb() == line ? 1 : 0;
        // Two lines one logical pixel tall each: 2 rows at a device pixel ratio of 1, 4 rows at a
        // ratio of 2.
        QCOMPARE(rows, 2 * int(image.devicePixelRatio()));
    }

    void backOnAViewGoesHome_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("Alt+Left") << false;
        QTest::newRow("mouse back button") << true;
    }
    void backOnAViewGoesHome()
    {
        QFETCH(bool, mouse);
        makeShell(1280);
        m_shell->_handleViewChange(QStringLiteral("history"));
        if (mouse) {
            // The mouse back button is pressed over the page body, as it would be over the
            // content.
            QWidget *target = m_shell->currentPage()->body();
            QTest::mousePress(target, Qt::BackButton);
        } else {
            QTest::keyClick(m_shell.get(), Qt::Key_Left, Qt::AltModifier);
        }
        QCOMPARE(m_shell->currentRoute(), QStringLiteral("home"));
        // Back from a view goes home without asking whether to exit.
        QVERIFY(!openDialog(m_shell.get()));
    }

    void backOnHomeAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exits");
        // Only the yes button calls the exit handler; no, and closing the dialog, leave the count
        // at 0.
        QTest::newRow("no") << "exitDialogNo" << 0;
        QTest::newRow("closed") << "" << 0;
        QTest::newRow("yes") << "exitDialogYes" << 1;
    }
    void backOnHomeAsks()
    {
        QFETCH(QString, answer);
        QFETCH(int, exits);
        makeShell(1280);
        // On home, a back request opens the exit dialog instead of navigating.
        m_shell->handleBackRequest();
        QPointer<QDialog> dialog = openDialog(m_shell.get());
        QVERIFY(dialog);
        // A second back request while it asks opens nothing more.
        m_shell->handleBackRequest();
        if (answer.isEmpty())
            dialog->reject(); // Escape or the window's close button
        else
            dialog->findChild<QPushButton *>(answer)->click();
        // Polled, as the dialog is deleted some time after it closes.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(m_exits, exits);
        // Even after yes, the shell stays shown on home, because the exit handler here only
        // counts.
        QCOMPARE(m_shell->currentRoute(), QStringLiteral("home"));
        QVERIFY(m_shell->isVisible());
    }

    // The shell's look in both themes and widths, and the drawer's dimmed cover.
    void appearance_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1280 light") << 1280 << false;
        QTest::newRow("1280 dark") << 1280 << true;
        QTest::newRow("880 light") << 880 << false;
        QTest::newRow("880 dark") << 880 << true;
    }
    void appearance()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        const ColorScheme scheme = AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light);
        // Applied before the shell is built, so the shell is drawn with this scheme.
        Theme::apply(scheme);
        BootstrapData data;
        AppShell shell(data);
        shell.resize(width, 720);
        const QImage image = grabShown(shell);
        // A point near the right edge lies in the content area in both layouts and must show the
        // surface color.
        QCOMPARE(image.pixelColor(int((width - 5) * image.devicePixelRatio()), 300).rgb(),
                 scheme.surface.rgb());
        // The sidebar shows only from 900 wide, so the 880 rows draw without it.
        QCOMPARE(shell.sidebar()->isVisible(), width >= 900);
    }

    void drawerDimsTheRest_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void drawerDimsTheRest()
    {
        QFETCH(bool, dark);
        const ColorScheme scheme = AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light);
        Theme::apply(scheme);
        BootstrapData data;
        AppShell shell(data);
        shell.resize(880, 720);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // The drawer is opened on a narrow shell, the layout that has one.
        shell.drawer()->open();
        const QImage image = grabShown(shell);
        // The drawer's sidebar covers the left 288 px; the rest is dimmed.
        const qreal dpr = image.devicePixelRatio();
        // Under the drawer, the surface color shows unchanged; at x=700 the cover must make the
        // pixel darker than the surface in both themes.
        QCOMPARE(image.pixelColor(int(200 * dpr), int(500 * dpr)).rgb(), scheme.surface.rgb());
        QVERIFY(image.pixelColor(int(700 * dpr), int(500 * dpr)).lightnessF() < scheme.surface.lightnessF());
        shell.drawer()->close();
        // With the drawer closed, a back request on home opens the modal exit dialog, which is
        // rejected so it does not outlive the test.
        shell.handleBackRequest();
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->reject();
    }
};

QTEST_MAIN(TestShell)
#include "tst_app_shell.moc"
