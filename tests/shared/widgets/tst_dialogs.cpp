/*
 * Tests the in-window notices built by Dialogs (the alert and the success notice) and the modal
 * custom dialog, each against a fresh, exposed 1000×700 window. A timer factory, installed once,
 * hands every notice a parentless QTimer and remembers the newest one, so a test can end a success
 * notice's wait at once by restarting that timer with interval 0. Inner widgets are found by
 * object name, so those names are part of what the widgets must keep. The checks cover placement,
 * elision, the details toggle, closing exactly once, focus return and focus trapping.
 */
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "shared/widgets/app_alert_dialog.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/rounded_panel.h"
#include "shared/widgets/success_dialog.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

class TestDialogs : public QObject
{
    Q_OBJECT
private:
    // Parent of every notice. It is rebuilt in init and dropped in cleanup, so each test starts
    // from a new, empty window.
    std::unique_ptr<QWidget> m_window;
    // Newest timer the factory created. As a QPointer it reads null once that timer is deleted,
    // which lets tests check that closing a notice also disposes of its timer.
    QPointer<QTimer> m_lastTimer;

    // Looks the close button up by object name. It returns null when the notice has none.
    static IconButton *closeButton(QWidget *notice)
    {
        return notice->findChild<IconButton *>(QStringLiteral("closeButton"));
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        // The QObject argument is ignored. Each call overwrites m_lastTimer, so with two notices
        // open only the newer one's timer is reachable here. That is why
        // focusGoesBackPastAnOlderNotice copies the pointer right after creating the older notice.
        Dialogs::setTimerFactory([this](QObject *) {
            m_lastTimer = new QTimer;
            return m_lastTimer.data();
        });
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
        // Notices size themselves from the window, so the window must be exposed first or the
        // geometry compared below would not be final.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void alertShowsMessageInTheCorner()
    {
        AppAlertDialog *alert =
            Dialogs::alert(m_window.get(), QStringLiteral("socket closed"), QStringLiteral("Falhou"));
        QVERIFY(alert);
        auto *subtitle = alert->findChild<ElidedLabel *>(QStringLiteral("alertDialogSubtitle"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->text(), QStringLiteral("Falhou"));
        // 400 px wide, in the bottom-right corner, over the whole window as a barrier.
        QCOMPARE(alert->geometry(), m_window->rect());
        const QRect panel = alert->panel()->geometry();
        QCOMPARE(panel.width(), 400);
        // QRect::right() is width - 1, so right() == width - kMargin - 1 leaves exactly kMargin
        // pixels of gap. With a 1000 px window that is 999 - kMargin.
        QCOMPARE(panel.right(), m_window->width() - NoticeOverlay::kMargin - 1);
        QCOMPARE(panel.bottom(), m_window->height() - NoticeOverlay::kMargin - 1);
        QCOMPARE(alert->panel()->fill(), QColor(0xFFD23718));
    }

    // An empty message drops the subtitle label entirely rather than showing a blank one, and the
    // close button must remain.
    void emptyMessageShowsTheTitleRowAlone()
    {
        AppAlertDialog *alert = Dialogs::alert(m_window.get(), QString(), QString());
        QVERIFY(!alert->findChild<ElidedLabel *>(QStringLiteral("alertDialogSubtitle")));
        SuccessDialog *success = Dialogs::success(m_window.get(), QString());
        QVERIFY(!success->findChild<ElidedLabel *>(QStringLiteral("successDialogSubtitle")));
        QVERIFY(closeButton(success));
    }

    void closeButtonNamedInTheInterfaceLanguage()
    {
        // Switches the interface language to English. The later tests in this class do not load
        // another catalogue.
        I18n::catalogue().load(QStringLiteral("en"));
        SuccessDialog *success = Dialogs::success(m_window.get(), QStringLiteral("Done"));
        QCOMPARE(closeButton(success)->accessibleName(), QStringLiteral("Close"));
        AppAlertDialog *alert = Dialogs::alert(m_window.get(), QString(), QStringLiteral("Failed"));
        QCOMPARE(closeButton(alert)->accessibleName(), QStringLiteral("Close"));
    }

    void toggleOnlyWithErrorDetails()
    {
        // With empty details, neither the toggle nor the error box is created at all.
        AppAlertDialog *plain = Dialogs::alert(m_window.get(), QString(), QStringLiteral("m"));
        QVERIFY(!plain->findChild<QPushButton *>(QStringLiteral("alertDialogToggle")));
        QVERIFY(!plain->findChild<QWidget *>(QStringLiteral("alertDialogErrorBox")));

        // 22 characters × 30 = 660 characters, enough that expanding must grow the panel by more
        // than 40 px.
        const QString details = QStringLiteral("a long technical text ").repeated(30);
        AppAlertDialog *alert = Dialogs::alert(m_window.get(), details, QStringLiteral("m"));
        auto *toggle = alert->findChild<QPushButton *>(QStringLiteral("alertDialogToggle"));
        auto *box = alert->findChild<QWidget *>(QStringLiteral("alertDialogErrorBox"));
        QVERIFY(toggle && box);
        QVERIFY(!box->isVisible());
        const int collapsedHeight = alert->panel()->height();
        // Only the change of the caption is checked, not its wording, so the test holds in any
        // language.
        const QString showMore = toggle->text();
        toggle->click();
        QVERIFY(alert->isExpanded());
        QVERIFY(box->isVisible());
        QVERIFY(toggle->text() != showMore);
        // The whole error text is shown and the panel grew to hold it.
        auto *text = alert->findChild<QLabel *>(QStringLiteral("alertDialogErrorText"));
        QCOMPARE(text->text(), details);
        QVERIFY(alert->panel()->height() > collapsedHeight + 40);
        toggle->click();
        QVERIFY(!box->isVisible());
        QCOMPARE(toggle->text(), showMore);
    }

    void longMessageIsCutAfterTwoLines()
    {
        // 1000 characters of words, far more than two lines at the panel width, so elision must
        // happen.
        const QString message = QStringLiteral("word ").repeated(200);
        AppAlertDialog *alert = Dialogs::alert(m_window.get(), QString(), message);
        auto *subtitle = alert->findChild<ElidedLabel *>(QStringLiteral("alertDialogSubtitle"));
        QCOMPARE(subtitle->maxLines(), 2);
        QVERIFY(subtitle->isElided());
        // Elision only affects painting. text() still returns the full message.
        QCOMPARE(subtitle->text(), message);
        // Two line spacings plus 1 px of rounding slack.
        QVERIFY(subtitle->height() <= 2 * subtitle->fontMetrics().lineSpacing() + 1);
    }

    void actionButtonNeedsActionAndLabel_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("shown");
        QTest::newRow("both") << true << "Abrir" << true;
        QTest::newRow("action only") << true << QString() << false;
        // The button appears only when both an action and a non-empty label are given. Each other
        // row lacks exactly one of them.
        QTest::newRow("label only") << false << "Abrir" << false;
    }
    void actionButtonNeedsActionAndLabel()
    {
        QFETCH(bool, withAction);
        QFETCH(QString, label);
        QFETCH(bool, shown);
        // A default-constructed std::function stands for "no action".
        std::function<void()> action;
        if (withAction)
            action = [] {};
        SuccessDialog *success = Dialogs::success(m_window.get(), QStringLiteral("ok"), action, label);
        auto *button = success->findChild<QPushButton *>(QStringLiteral("successDialogAction"));
        QCOMPARE(button != nullptr, shown);
        if (button)
            QCOMPARE(button->text(), label);
    }

    void successClosesAfterFiveSeconds()
    {
        QPointer<SuccessDialog> success = Dialogs::success(m_window.get(), QStringLiteral("done"));
        QVERIFY(m_lastTimer);
        // The factory's newest timer must be the one the success notice uses for closing itself.
        QCOMPARE(success->autoCloseTimer(), m_lastTimer.data());
        QVERIFY(m_lastTimer->isActive());
        QCOMPARE(m_lastTimer->interval(), SuccessDialog::kAutoCloseMs);
        QCOMPARE(SuccessDialog::kAutoCloseMs, 5000);
        QVERIFY(m_lastTimer->isSingleShot());
        // start(0) restarts the timer with a zero interval, so it times out on the next event-loop
        // pass. QTRY_VERIFY keeps the loop running until the notice is deleted.
        m_lastTimer->start(0); // the 5 s are up
        QTRY_VERIFY(success.isNull());
    }

    void closingEarlyStopsTheTimer()
    {
        QPointer<SuccessDialog> success = Dialogs::success(m_window.get(), QStringLiteral("done"));
        QPointer<QTimer> timer = m_lastTimer;
        QSignalSpy closed(success.data(), &NoticeOverlay::closed);
        closeButton(success)->click();
        // The timer must be stopped or already gone as soon as the click returns. closed is
        // emitted synchronously, exactly once.
        QVERIFY(!timer || !timer->isActive());
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(success.isNull());
        // The timer is deleted along with the notice, so the shared QPointer has gone null by now.
        QVERIFY(timer.isNull());
    }

    void actionClosesBeforeItRuns()
    {
        QPointer<SuccessDialog> success;
        bool wasClosing = false, wasVisible = true;
        int runs = 0;
        // The lambda captures success by reference. It reads the pointer only when the button is
        // clicked, after the assignment has happened.
        success = Dialogs::success(
            m_window.get(), QStringLiteral("saved"),
            [&] {
                ++runs;
                wasClosing = success && success->isClosing();
                wasVisible = success && success->isVisible();
            },
            QStringLiteral("Abrir"));
        success->findChild<QPushButton *>(QStringLiteral("successDialogAction"))->click();
        QCOMPARE(runs, 1);
        // The notice is already closing and hidden, and its timer stopped, when the action runs.
        QVERIFY(wasClosing);
        QVERIFY(!wasVisible);
        QVERIFY(!m_lastTimer || !m_lastTimer->isActive());
    }

    void doubleCloseClosesOnce()
    {
        // A notice underneath must survive a double click on the top one's close button.
        QPointer<AppAlertDialog> below = Dialogs::alert(m_window.get(), QString(), QStringLiteral("below"));
        QPointer<SuccessDialog> top = Dialogs::success(m_window.get(), QStringLiteral("top"));
        QSignalSpy closed(top.data(), &NoticeOverlay::closed);
        IconButton *close = closeButton(top);
        // Two real clicks on the same button. The second arrives after the notice has started
        // closing and must not close anything else.
        QTest::mouseClick(close, Qt::LeftButton);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(top.isNull());
        QVERIFY(below);
        QVERIFY(below->isVisible());
        // A late timer after the close does nothing either.
        QVERIFY(!m_lastTimer);
    }

    void barrierClickCloses()
    {
        QPointer<AppAlertDialog> alert = Dialogs::alert(m_window.get(), QString(), QStringLiteral("m"));
        // (200, 10) is in panel coordinates, so the click falls inside the panel and must be
        // ignored.
        QTest::mouseClick(alert->panel(), Qt::LeftButton, {}, QPoint(200, 10));
        QVERIFY(alert && !alert->isClosing()); // inside the panel: stays
        // (10, 10) in overlay coordinates is the top-left corner of the window, well away from the
        // bottom-right panel. It hits the barrier.
        QTest::mouseClick(alert.data(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(alert.isNull());
    }

    void noticeFollowsTheWindowSize()
    {
        AppAlertDialog *alert = Dialogs::alert(m_window.get(), QString(), QStringLiteral("m"));
        m_window->resize(1200, 800);
        // The overlay follows the window after events are processed, not during resize(), hence
        // QTRY_COMPARE.
        QTRY_COMPARE(alert->geometry(), m_window->rect());
        QCOMPARE(alert->panel()->geometry().right(), 1200 - NoticeOverlay::kMargin - 1);
    }

    // The control that had the focus gets it back however the notice closes, with its focus ring
    // when the focus had come from the keyboard.
    void focusGoesBackWhereItWas_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("alert, close button") << "alert"
                                             << "button";
        QTest::newRow("alert, Escape") << "alert"
                                       << "escape";
        QTest::newRow("alert, click outside") << "alert"
                                              << "barrier";
        QTest::newRow("success, close button") << "success"
                                               << "button";
        QTest::newRow("success, its five seconds") << "success"
                                                   << "timer";
    }
    void focusGoesBackWhereItWas()
    {
        QFETCH(QString, notice);
        QFETCH(QString, closeBy);
        // Giving the layout m_window as its parent installs it on the window. The buttons become
        // children of the window when they are added.
        auto *layout = new QVBoxLayout(m_window.get());
        auto *first = new QPushButton(QStringLiteral("first"));
        auto *second = new OrvixButton(QStringLiteral("second"), 140);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addStretch(1);
        first->show();
        second->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // TabFocusReason makes this the keyboard case, whose focus ring must come back after the
        // notice closes.
        second->setFocus(Qt::TabFocusReason);
        QVERIFY(second->hasKeyboardFocus());

        QPointer<NoticeOverlay> shown;
        if (notice == QLatin1String("alert"))
            shown = Dialogs::alert(m_window.get(), QStringLiteral("details"), QStringLiteral("Falhou"));
        else
            shown = Dialogs::success(m_window.get(), QStringLiteral("Feito"));
        // Opening a notice moves the focus onto it or into it.
        QVERIFY(shown->isAncestorOf(QApplication::focusWidget()) || shown->hasFocus());
        if (closeBy == QLatin1String("button"))
            QTest::keyClick(closeButton(shown), Qt::Key_Space);
        else if (closeBy == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (closeBy == QLatin1String("barrier"))
            QTest::mouseClick(shown.data(), Qt::LeftButton, {}, QPoint(10, 10));
        else
            m_lastTimer->start(0);
        QTRY_VERIFY(shown.isNull());
        QCOMPARE(QApplication::focusWidget(), second);
        QVERIFY(second->hasKeyboardFocus());
    }

    // Two notices, the older closed first: the newer still hands the focus back to the control.
    void focusGoesBackPastAnOlderNotice()
    {
        auto *layout = new QVBoxLayout(m_window.get());
        auto *first = new QPushButton(QStringLiteral("first"));
        auto *second = new QPushButton(QStringLiteral("second"));
        layout->addWidget(first);
        layout->addWidget(second);
        first->show();
        second->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // No reason is given, so the focus reason is OtherFocusReason. Only the focus target is
        // checked in this test.
        second->setFocus();
        QPointer<SuccessDialog> older = Dialogs::success(m_window.get(), QStringLiteral("older"));
        QPointer<QTimer> olderTimer = m_lastTimer;
        QPointer<AppAlertDialog> newer = Dialogs::alert(m_window.get(), QString(), QStringLiteral("newer"));
        // The older notice closes while the newer one holds the focus. The newer one must keep it,
        // and must still return it to second, not to the deleted older notice.
        olderTimer->start(0);
        QTRY_VERIFY(older.isNull());
        QVERIFY(newer->isAncestorOf(QApplication::focusWidget()) || newer->hasFocus());
        closeButton(newer)->click();
        QTRY_VERIFY(newer.isNull());
        QCOMPARE(QApplication::focusWidget(), second);
    }

    // A notice is modal: Tab and Shift+Tab go round its own controls, never to the screen behind.
    void tabStaysInsideTheNotice()
    {
        auto *layout = new QVBoxLayout(m_window.get());
        for (const QString &name : {QStringLiteral("behind 1"), QStringLiteral("behind 2")}) {
            auto *behind = new QPushButton(name);
            layout->addWidget(behind);
            behind->show();
        }
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        AppAlertDialog *alert =
            Dialogs::alert(m_window.get(), QStringLiteral("details"), QStringLiteral("m"));
        auto *toggle = alert->findChild<QPushButton *>(QStringLiteral("alertDialogToggle"));
        QList<QWidget *> reached;
        // Key_Backtab is what Shift+Tab delivers. Five presses in each direction are enough to
        // wrap around the notice's controls.
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
                QWidget *focused = QApplication::focusWidget();
                // On failure, prints the object name of the widget that escaped the notice, or
                // "none".
                QVERIFY2(alert->isAncestorOf(focused),
                         qPrintable(focused ? focused->objectName() : QStringLiteral("none")));
                reached << focused;
            }
        }
        QVERIFY(reached.contains(closeButton(alert)));
        QVERIFY(reached.contains(toggle));
    }

    // Details taller than the window scroll inside the panel: the panel stays inside the window with
    // its title and close button in sight, and the keyboard can reach and scroll the details.
    void longDetailsScrollInsideTheWindow_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("cut");
        // With 30 lines of details, a 400 px window must cut them and a 1400 px window must not.
        QTest::newRow("short window") << 400 << true;
        QTest::newRow("tall window") << 1400 << false;
    }
    void longDetailsScrollInsideTheWindow()
    {
        QFETCH(int, windowHeight);
        QFETCH(bool, cut);
        m_window->resize(1000, windowHeight);
        // Applies the resize before the notice reads the window size.
        QCoreApplication::processEvents();
        const QString details = QStringLiteral("a line of a long stack trace\n").repeated(30);
        AppAlertDialog *alert = Dialogs::alert(m_window.get(), details, QStringLiteral("Falhou"));
        alert->findChild<QPushButton *>(QStringLiteral("alertDialogToggle"))->click();
        QCoreApplication::processEvents();
        // The window rect inset by kMargin on each side. The panel, its title and its close button
        // must all lie within it.
        const QRect inside = m_window->rect().adjusted(NoticeOverlay::kMargin, NoticeOverlay::kMargin,
                                                       -NoticeOverlay::kMargin, -NoticeOverlay::kMargin);
        QVERIFY(inside.contains(alert->panel()->geometry()));
        IconButton *close = closeButton(alert);
        // Maps the close button into window coordinates so it can be compared with inside.
        const QRect closeRect(close->mapTo(m_window.get(), QPoint(0, 0)), close->size());
        QVERIFY(inside.contains(closeRect));
        auto *title = alert->findChild<QLabel *>(QStringLiteral("noticeTitle"));
        QVERIFY(inside.contains(QRect(title->mapTo(m_window.get(), QPoint(0, 0)), title->size())));

        auto *scroll = alert->findChild<QScrollArea *>(QStringLiteral("alertDialogErrorScroll"));
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, cut);
        // The scroll area takes Tab focus only when it has something to scroll.
        QCOMPARE(bool(scroll->focusPolicy() & Qt::TabFocus), cut);
        if (cut) {
            QVERIFY(!scroll->accessibleName().isEmpty());
            QTest::keyClick(scroll, Qt::Key_PageDown);
            QVERIFY(scroll->verticalScrollBar()->value() > 0);
        } else {
            // When nothing is cut, the scroll area is at least as tall as the text it holds.
            QVERIFY(scroll->height() >=
                    alert->findChild<QLabel *>(QStringLiteral("alertDialogErrorText"))->height());
        }
    }

    void customDialogHasCloseThenExtraAction()
    {
        // The extra button and the content are created without a parent. The dialog is expected to
        // adopt both.
        auto *extra = new QPushButton(QStringLiteral("Sim"));
        auto *content = new QLabel(QStringLiteral("Apagar?"));
        QPointer<QDialog> dialog =
            showCustomDialog(m_window.get(), QStringLiteral("Apagar registo"), content, extra);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->isModal());
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("customDialogClose"));
        QCOMPARE(close->text(), QStringLiteral("Fechar"));
        QVERIFY(extra->parent() == dialog.data());
        // The close button sits to the left of the extra action.
        QVERIFY(close->geometry().right() < extra->geometry().left());
        QCOMPARE(dialog->findChild<QScrollArea *>()->widget(), content);
        close->click();
        QTRY_VERIFY(dialog.isNull());
    }
};

// Creates the application and runs the private slots in declaration order, with initTestCase once
// and init/cleanup around each test.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
