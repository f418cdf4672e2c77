/*
 * Exercises UpdateBanner with a RecordingLauncher that records each URL it is asked to open and
 * can be told to fail. A message handler is installed only around the action under test and
 * collects each logged line into g_log, so tests can count messages. A refused address or a failed
 * open must log exactly once, and an accepted one not at all. The data-driven slot passes only
 * http and https addresses on to the launcher. The other slots cover the failure path, the texts
 * shown, keyboard activation and the close callback.
 */
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "private_home.h"
#include "recording_launcher.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/update_banner.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Filled by captureLog while it is the installed handler; cleared before each capture so counts
// start at zero.
QStringList g_log;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
}

} // namespace

class TestUpdateBanner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        prepareUiTest();
        // English is loaded so the button and accessible texts compared below are the English
        // strings.
        I18n::catalogue().load(QStringLiteral("en"));
    }

    void opensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://lanorix.app/download/1.4.2"
                               << "https://lanorix.app/download/1.4.2";
        QTest::newRow("http") << "http://lanorix.app/d"
                              << "http://lanorix.app/d";
        // A file URL, a program path and an empty string are all refused: nothing reaches the
        // launcher and one log line names the address.
        QTest::newRow("file") << "file:///usr/bin/xterm"
                              << "";
        QTest::newRow("program path") << "C:\\Windows\\System32\\calc.exe"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void opensOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        RecordingLauncher launcher;
        UpdateBanner banner(QStringLiteral("1.4.2"), url, launcher, [] {});
        banner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banner));
        g_log.clear();
        // The previous handler is restored right after the click, so later messages go to it
        // again.
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        QTest::mouseClick(banner.updateButton(), Qt::LeftButton);
        qInstallMessageHandler(previous);
        if (opened.isEmpty()) {
            QVERIFY(launcher.opened.isEmpty());
            QCOMPARE(g_log.size(), 1);
            // The logged line is passed as the failure detail, so a mismatch shows what was
            // actually logged.
            QVERIFY2(g_log.first().contains(url), qPrintable(g_log.first()));
        } else {
            QCOMPARE(launcher.opened, QList<QUrl>{QUrl(opened)});
            QVERIFY(g_log.isEmpty());
        }
    }

    void aFailingOpenIsLogged()
    {
        RecordingLauncher launcher;
        launcher.fail = true;
        UpdateBanner banner(QStringLiteral("1.4.2"), QStringLiteral("https://lanorix.app/d"), launcher,
                            [] {});
        g_log.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        // _launchUrl returns false when the launcher fails, yet the URL was still handed over once
        // and the failure logged once.
        QVERIFY(!banner._launchUrl());
        qInstallMessageHandler(previous);
        QCOMPARE(launcher.opened.size(), 1);
        QCOMPARE(g_log.size(), 1);
    }

    void showsTheVersionAndCloses()
    {
        RecordingLauncher launcher;
        int closed = 0;
        UpdateBanner banner(QStringLiteral("1.10.0"), QStringLiteral("https://lanorix.app/d"), launcher,
                            [&closed] { ++closed; });
        banner.resize(600, 220);
        banner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banner));
        QCOMPARE(banner.accessibleName(), QStringLiteral("New version available: 1.10.0"));
        QCOMPARE(banner.updateButton()->text(), QStringLiteral("Download now"));
        QCOMPARE(banner.closeButton()->accessibleName(), QStringLiteral("Close"));
        // The banner must be tall enough for the card plus the margin above and below it.
        QVERIFY(banner.height() >= UpdateBanner::kCardHeight + 2 * UpdateBanner::kMargin);

        // From the keyboard: Space on the update button opens, Return on the close button closes.
        banner.updateButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(banner.updateButton(), Qt::Key_Space);
        QCOMPARE(launcher.opened.size(), 1);
        banner.closeButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(banner.closeButton(), Qt::Key_Return);
        QCOMPARE(closed, 1);
        // A mouse click on close calls the callback again, so it fires on each activation rather
        // than once in total.
        QTest::mouseClick(banner.closeButton(), Qt::LeftButton);
        QCOMPARE(closed, 2);
    }
};

LANORIX_UI_TEST_MAIN(TestUpdateBanner)
#include "tst_update_banner.moc"
