/*
 * Tests the privacy policy page against a RecordingLauncher, which records each URL it is asked to
 * open and can be told to fail. init resets the theme to light, the launcher and the clipboard
 * before each test, and each test then builds a fresh page through open(), so nothing from one
 * test carries into the next; cleanup destroys the page. The checks cover three things. The e-mail
 * link asks for a mailto URL and copies the address only when opening fails. The copy button
 * copies on every press. The passage text colour follows both themes.
 */
#include "app/app_theme.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "modules/privacy_policy/privacy_policy.h"
#include "recording_launcher.h"
#include "shared/styles/theme.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/passage_label.h"
#include "shared/widgets/success_dialog.h"
#include "ui_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

namespace {

const QString kEmail = QStringLiteral("contact@lanorix.app");

// Collects the subtitle of each success dialog that is visible and not already closing, so a
// notice on its way out is not counted; an empty list means no notice is shown.
QStringList shownNotices(QWidget &window)
{
    QStringList texts;
    for (SuccessDialog *notice : window.findChildren<SuccessDialog *>()) {
        if (notice->isVisible() && !notice->isClosing())
            texts << notice->findChild<ElidedLabel *>(QStringLiteral("successDialogSubtitle"))->text();
    }
    return texts;
}

} // namespace

class TestPrivacyPolicy : public QObject
{
    Q_OBJECT
private:
    RecordingLauncher m_launcher;
    std::unique_ptr<PrivacyPolicy> m_page;

    PrivacyPolicy &open()
    {
        // Assigning a new page destroys the page from any earlier call first; the test later reads
        // m_launcher.opened, so the page's launches have to land in this launcher.
        m_page = std::make_unique<PrivacyPolicy>(m_launcher, kEmail);
        m_page->resize(1000, 700);
        m_page->show();
        // QVERIFY returns from the function it sits in, so it is wrapped in a lambda: a failed
        // wait ends only the lambda, and open() can still return its reference.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_page.get())); }();
        return *m_page;
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        // The Portuguese catalogue is loaded once for the whole run, which is why the copy
        // button's tooltip is compared with a Portuguese string.
        I18n::catalogue().load(QStringLiteral("pt"));
    }
    void init()
    {
        Theme::apply(AppTheme::appScheme(Brightness::Light));
        // A fresh launcher drops the URLs recorded by earlier tests and whatever fail value they
        // set.
        m_launcher = RecordingLauncher();
        // The clipboard starts empty, so in the row where the mail program opens, the comparison
        // with an empty string proves nothing was copied.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { m_page.reset(); }

    void addressWritesAMailOrIsCopied_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("mail program opens") << false;
        QTest::newRow("no mail program") << true;
    }
    void addressWritesAMailOrIsCopied()
    {
        QFETCH(bool, fail);
        m_launcher.fail = fail;
        PrivacyPolicy &page = open();
        QCOMPARE(page.emailLink()->text(), kEmail);
        page.emailLink()->setFocus(Qt::TabFocusReason);
        // Space on the focused link activates it from the keyboard; in both rows the mailto URL is
        // asked for exactly once, and only the failing row puts the address on the clipboard and
        // shows the emailCopied notice.
        QTest::keyClick(page.emailLink(), Qt::Key_Space);
        QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:") + kEmail)});
        QCOMPARE(QGuiApplication::clipboard()->text(), fail ? kEmail : QString());
        QCOMPARE(shownNotices(page),
                 fail ? QStringList{I18n::t(QStringLiteral("emailCopied"))} : QStringList());
    }

    void copyButtonCopiesEachTime()
    {
        PrivacyPolicy &page = open();
        IconButton *copy = page.copyButton();
        QCOMPARE(copy->toolTip(), QStringLiteral("Copiar endereço de e-mail"));
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), kEmail);
        // Clearing in between shows that the second click copies again rather than leaving the
        // first copy in place; each click adds its own notice, hence two, and neither click opens
        // anything.
        QGuiApplication::clipboard()->clear();
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), kEmail);
        QCOMPARE(shownNotices(page).size(), 2);
        QVERIFY(m_launcher.opened.isEmpty());
    }

    void textFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << false << QColor(0xFF09090B);
        QTest::newRow("dark") << true << QColor(0xFFFAFAFA);
    }
    void textFollowsTheTheme()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, text);
        // The scheme is applied before open(), so the page is built under it and its PassageLabel
        // must carry that row's WindowText colour.
        Theme::apply(AppTheme::appScheme(dark ? Brightness::Dark : Brightness::Light));
        PrivacyPolicy &page = open();
        QCOMPARE(page.findChild<PassageLabel *>()->palette().color(QPalette::WindowText), text);
    }
};

QTEST_MAIN(TestPrivacyPolicy)
#include "tst_privacy_policy.moc"
