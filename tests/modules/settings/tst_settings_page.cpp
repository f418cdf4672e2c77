/*
 * Tests the settings page over real stores. Each test gets a Stores bundle with its own temporary
 * folder holding the database and an INI preferences file, plus an in-memory credential store that
 * can act locked and a preferences service whose dark-mode setter can throw a non-exception. init
 * loads the settings, starts a loopback HTTP server serving an update feed and points an
 * UpdateService at it. services() hands the page that service, a RecordingLauncher and exit hooks
 * that only count calls and keep the exit timer. Persistence is checked through reloaded(), which
 * builds a second controller on the same files as a next start would; cleanup rejects leftover
 * dialogs and then tears down the page before the server, updates and stores it uses.
 */
#include "app/app_theme.h"
#include "app/app_widget.h"
#include "app/view/app_shell.h"
#include "app/view/base_page.h"
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"
#include "core/i18n/i18n.h"
#include "core/i18n/translation_catalogue.h"
#include "core/security/encryption_helper.h"
#include "core/security/secure_storage.h"
#include "core/security/security_errors.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "modules/settings/about_card.h"
#include "modules/settings/advanced_settings_card.h"
#include "modules/settings/general_settings_card.h"
#include "modules/settings/history_settings_card.h"
#include "modules/settings/settings_page.h"
#include "recording_launcher.h"
#include "services/update_service.h"
#include "shared/widgets/app_alert_dialog.h"
#include "shared/widgets/app_card_shell.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/success_dialog.h"
#include "shared/widgets/task_progress_row.h"
#include "shared/widgets/toggle_switch.h"
#include "shared/widgets/update_banner.h"
#include "test_http_server.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The credential store in memory; it can give no answer at all, as a locked keyring does.
class SwitchableStorage : public SecureStorage
{
public:
    // Values by name; the failed-save test expects this to stay empty when the store is locked, so
    // not even an encryption key may be added.
    QMap<QString, QString> entries;
    // When true, both read and write throw a Locked CredentialStoreError instead of answering, so
    // callers see an exception rather than an empty result.
    bool locked = false;

    // An unknown name gives nullopt, which is a different outcome from the locked case, where the
    // call throws.
    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        if (locked)
            throw CredentialStoreError(CredentialStoreError::Reason::Locked, "the keyring is locked");
        if (entries.contains(name))
            co_return entries.value(name);
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString name, QString text) override
    {
        if (locked)
            throw CredentialStoreError(CredentialStoreError::Reason::Locked, "the keyring is locked");
        entries.insert(name, text);
        co_return;
    }
};

// A preferences store whose setters throw something that is not an exception class at all.
class OddlyFailingPreferences : public PreferencesService
{
public:
    using PreferencesService::PreferencesService;
    // When set, the dark-mode setter throws the int 42, exercising the path for failures that are
    // no exception class; the matching test row expects the page to report settingsNotSaved with
    // "unknown failure". Only this setter is overridden.
    bool fail = false;
    QCoro::Task<void> setDarkModeToggle(bool value) override
    {
        if (fail)
            throw 42;
        co_await PreferencesService::setDarkModeToggle(value);
    }
};

// The real stores and settings over files in a folder of their own.
struct Stores
{
    // Members are initialised in declaration order, so dir exists before the database and settings
    // paths are taken from it, and keys is created before helper takes ownership of it; dir is
    // destroyed last, after everything using its files.
    QTemporaryDir dir;
    // Raw pointer kept so tests can lock the store and read its entries; the EncryptionHelper owns
    // the object through the unique_ptr below, so it lives as long as helper.
    SwitchableStorage *keys = new SwitchableStorage;
    std::shared_ptr<EncryptionHelper> helper =
        std::make_shared<EncryptionHelper>(std::unique_ptr<SecureStorage>(keys));
    std::shared_ptr<AppDatabase> db =
        awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
    std::shared_ptr<NetworkStatsDao> stats = std::make_shared<NetworkStatsDao>(db);
    std::shared_ptr<ScanHistoryDao> scans = std::make_shared<ScanHistoryDao>(db);
    std::shared_ptr<DevicesDao> devices = std::make_shared<DevicesDao>(db);
    std::shared_ptr<HistoryStore> history = std::make_shared<HistoryStore>(stats, scans, db);
    // The controller under test saves through this subclass, so setting fail affects the live
    // settings but not reloaded(), which uses the plain service.
    std::shared_ptr<OddlyFailingPreferences> preferences =
        std::make_shared<OddlyFailingPreferences>(settingsFile(), helper);
    std::shared_ptr<AppSettingsController> settings =
        std::make_shared<AppSettingsController>(preferences, history, devices);

    // Each call returns a new QSettings over the same INI file, so the services and the checks
    // each hold their own reader of what was saved.
    std::unique_ptr<QSettings> settingsFile() const
    {
        return std::make_unique<QSettings>(dir.filePath(QStringLiteral("preferences.ini")),
                                           QSettings::IniFormat);
    }
    // What the next start of the program reads.
    std::shared_ptr<AppSettingsController> reloaded() const
    {
        // The plain PreferencesService reads the stored values whatever fail is set to; history
        // and devices are the same objects the running controller uses.
        auto preferences = std::make_shared<PreferencesService>(settingsFile(), helper);
        auto next = std::make_shared<AppSettingsController>(preferences, history, devices);
        awaitTask(next->load());
        return next;
    }
    // Reads the locale straight from the preferences file; nullopt means none is stored, which the
    // language test expects after choosing the system language.
    std::optional<QString> storedLocale() const
    {
        PreferencesService preferences(settingsFile(), helper);
        return awaitTask(preferences.getLocale());
    }
    int rows(const QString &table) const
    {
        // The count is aliased as n so it can be read by name from the first row.
        const QueryResult result =
            awaitTask(db->execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table));
        return result.rows.value(0).value(QStringLiteral("n")).toInt();
    }
};

// Returns the first child of the given type that is visible and not closing, or nullptr; notices
// still fading out are skipped, so QTRY waits see only live ones.
template <typename Notice> Notice *shownNotice(QWidget *window)
{
    for (Notice *notice : window->findChildren<Notice *>()) {
        if (notice->isVisible() && !notice->isClosing())
            return notice;
    }
    return nullptr;
}

// A null notice or a missing label gives an empty string, so an absent notice fails the comparison
// instead of crashing.
QString noticeText(QWidget *notice, const char *name)
{
    auto *label = notice ? notice->findChild<ElidedLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
}

// Searches the top-level widgets, since the confirmation and update dialogs are separate windows
// found by object name; a match that is no QDialog gives nullptr through qobject_cast.
QDialog *shownDialog(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName && w->isVisible())
            return qobject_cast<QDialog *>(w);
    }
    return nullptr;
}

// Path appended to the loopback server's address when init builds the UpdateService.
const QString kFeed = QStringLiteral("/releases.json");

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Stores> m_stores;
    RecordingLauncher m_launcher;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<UpdateService> m_updates;
    // QPointer turns null once the timer's parent deletes it; the reset tests use it to tell
    // whether the page asked for an exit timer at all and to fire it early. It is not cleared in
    // init.
    QPointer<QTimer> m_exitTimer;
    // Counts calls to exitApplication; set back to 0 in init.
    int m_exits = 0;
    std::unique_ptr<SettingsPage> m_page;

    SettingsServices services()
    {
        SettingsServices s;
        s.updates = m_updates.get();
        s.launcher = &m_launcher;
        // Exit is counted rather than performed, so the test process survives a confirmed reset.
        s.exitApplication = [this] { ++m_exits; };
        // The page gets its exit timer through this hook; the test keeps a guarded pointer to
        // check its interval and single-shot setting and to fire it early, while parent owns it.
        s.exitTimer = [this](QObject *parent) {
            m_exitTimer = new QTimer(parent);
            return m_exitTimer.data();
        };
        s.history = m_stores->history;
        return s;
    }

    // The default height leaves room for all six cards; the wait is for activation, not just
    // exposure, because the keyboard tests need the window to have focus.
    SettingsPage &open(int width = 1000, int height = 1400)
    {
        m_page = std::make_unique<SettingsPage>(m_stores->settings, services());
        m_page->resize(width, height);
        m_page->show();
        m_page->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(m_page.get())); }();
        return *m_page;
    }

    // Builds the JSON the update service reads: a latest entry with the version and a download URL
    // ending in that version and .exe, so serving 1.10.0 yields the URL that checkForUpdates
    // expects the launcher to open.
    void serveFeed(const QByteArray &version)
    {
        m_server->setResponse({200, "application/json",
                               "{\"latest\":{\"version\":\"" + version +
                                   "\",\"url\":\"https://lanorix.app/download/lanorix-" + version +
                                   ".exe\"}}"});
    }

private slots:
    void initTestCase()
    {
        prepareUiTest();
        I18n::catalogue().load(QStringLiteral("pt"));
        // The running version matches the one given to UpdateService, so a feed of 1.4.0 is not
        // newer and the about card shows "Versão 1.4.0".
        QCoreApplication::setApplicationVersion(QStringLiteral("1.4.0"));
    }

    void init()
    {
        Theme::apply(AppTheme::appScheme(Brightness::Light));
        m_stores = std::make_unique<Stores>();
        // Settings are loaded before any page exists, so the page starts from stored values.
        awaitTask(m_stores->settings->load());
        m_launcher = RecordingLauncher();
        m_server = std::make_unique<TestHttpServer>();
        // The port the server picks is put into the feed URL below.
        QVERIFY(m_server->listenOnLoopback());
        // The default feed offers the running version, so no update is found unless a test serves
        // another.
        serveFeed("1.4.0");
        m_updates = std::make_unique<UpdateService>(
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()) + kFeed),
            QStringLiteral("1.4.0"));
        m_exits = 0;
    }

    void cleanup()
    {
        // Dialogs are top-level windows outside the page, so they are rejected explicitly; a test
        // that stops midway could otherwise leave one open for the next test and its shownDialog
        // checks.
        for (const QString &name : {QStringLiteral("resetConfirmation"), QStringLiteral("updateDialog")}) {
            if (QDialog *dialog = shownDialog(name))
                dialog->reject();
        }
        m_page.reset();
        // Pending deleteLater calls run before the server, update service and stores go, so no
        // deferred widget outlives the objects it refers to.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server.reset();
        m_updates.reset();
        m_stores.reset();
    }

    void cardsFlowInOneOrTwoColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        // At 799 px there is one column, 799 − 24 − 24 = 751 wide; at 1000 px two columns share
        // 1000 − 48 − 8 = 944, so each is 472.
        QTest::newRow("799") << 799 << 1 << 751;
        QTest::newRow("1000") << 1000 << 2 << 472;
    }
    void cardsFlowInOneOrTwoColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        SettingsPage &page = open(width, 2400);
        QCOMPARE(page.columns(), columns);
        const QList<AppCardShell *> &cards = page.cards();
        QCOMPARE(cards.size(), 6);
        // cardRect is in the card's own coordinates; translating by pos gives its place on the
        // page.
        const auto box = [](AppCardShell *card) { return card->cardRect().translated(card->pos()); };
        for (AppCardShell *card : cards)
            QCOMPARE(card->cardRect().width(), cardWidth);
        // 24 px from the left, 8 px between columns and rows, in the order style, language,
        // general, about, history, advanced.
        QCOMPARE(box(cards[0]).left(), 24);
        if (columns == 2) {
            QCOMPARE(box(cards[1]).left(), 24 + cardWidth + 8);
            QCOMPARE(box(cards[1]).top(), box(cards[0]).top());
            QCOMPARE(box(cards[2]).left(), 24);
        } else {
            QCOMPARE(box(cards[1]).left(), 24);
        }
        // The first card of the second row is cards[columns]; its top is one pixel past the first
        // card's bottom plus the 8 px gap, since QRect::bottom is top + height − 1.
        QCOMPARE(box(cards[columns]).top(), box(cards[0]).bottom() + 1 + 8);
    }

    // "Keep history for" is saved and read again at the next start; compacting shows its progress,
    // then a notice.
    void historyCard()
    {
        SettingsPage &page = open();
        HistorySettingsCard *card = page.historyCard();
        QComboBox *box = card->keepHistoryBox();
        // Five choices; before any choice the selected data is 0.
        QCOMPARE(box->count(), 5);
        QCOMPARE(box->currentData().toInt(), 0);
        QCOMPARE(box->accessibleName(), I18n::t(QStringLiteral("keepHistoryFor")));
        const int six = box->findData(6);
        QCOMPARE(box->itemText(six), QStringLiteral("6 meses"));
        box->setFocus(Qt::TabFocusReason);
        // setCurrentIndex alone does not emit activated, which QComboBox sends only for user
        // choices, so it is emitted by hand to reach the page's save path.
        box->setCurrentIndex(six);
        emit box->activated(six);
        // Saving is asynchronous, hence QTRY; the reload then proves the value reached the file.
        QTRY_COMPARE(m_stores->settings->keepHistoryMonths(), 6);
        QCOMPARE(m_stores->reloaded()->keepHistoryMonths(), 6);

        OrvixButton *compact = card->compactButton();
        QVERIFY(compact->isEnabled());
        compact->click();
        // Right after the click the progress row shows and the button is disabled, so compacting
        // cannot start twice; both are undone once the success notice appears.
        QVERIFY(card->compactProgress()->isVisible());
        QVERIFY(!compact->isEnabled());
        QTRY_VERIFY(shownNotice<SuccessDialog>(&page));
        QVERIFY(!card->compactProgress()->isVisible());
        QVERIFY(compact->isEnabled());
    }

    void darkModeSwitchFromTheKeyboard()
    {
        SettingsPage &page = open();
        ToggleSwitch *toggle = page.darkModeSwitch();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::CheckBox);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Modo escuro"));
        QVERIFY(!accessible->state().checked);

        toggle->setFocus(Qt::TabFocusReason);
        // Space on the focused switch toggles it; the controller, the accessible checked state and
        // the reloaded file all follow, and no alert is raised.
        QTest::keyClick(toggle, Qt::Key_Space);
        QTRY_VERIFY(m_stores->settings->darkMode());
        QVERIFY(accessible->state().checked);
        QCOMPARE(m_stores->reloaded()->darkMode(), true);
        QVERIFY(!shownNotice<AppAlertDialog>(&page));
    }

    void failedSaveIsReported_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("odd");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("key");
        // The first two rows lock the keyring so the save throws CredentialStoreError, whose text
        // is expected in the alert's details; the third throws the int 42 and expects
        // settingsNotSaved with "unknown failure".
        QTest::newRow("dark mode, keyring locked")
            << "darkModeSwitch" << false << "settingsKeyringUnavailable"
            << "the keyring is locked" << PreferencesService::darkModeKey;
        QTest::newRow("automatic updates, keyring locked")
            << "automaticUpdatesSwitch" << false << "settingsKeyringUnavailable"
            << "the keyring is locked" << PreferencesService::automaticUpdatesKey;
        QTest::newRow("dark mode, not an exception class")
            << "darkModeSwitch" << true << "settingsNotSaved"
            << "unknown failure" << PreferencesService::darkModeKey;
    }
    void failedSaveIsReported()
    {
        QFETCH(QString, control);
        QFETCH(bool, odd);
        QFETCH(QString, message);
        QFETCH(QString, details);
        QFETCH(QString, key);
        // Exactly one failure source is active per row: the keyring is locked unless the row uses
        // the non-exception failure.
        m_stores->keys->locked = !odd;
        m_stores->preferences->fail = odd;
        // The frame applies the theme from the settings at every notification, as in the program.
        BootstrapData frameData;
        frameData.settingsController = m_stores->settings;
        AppWidget frame(frameData);
        // The theme is light before the click, so a dark theme later could only come from the
        // change that failed.
        QVERIFY(!Theme::isDark());
        SettingsPage &page = open();
        auto *toggle = page.findChild<ToggleSwitch *>(control);
        QVERIFY(toggle);
        // Kept so the switch can be checked to have gone back to it after the failure.
        const bool before = toggle->isChecked();
        toggle->click();

        QTRY_VERIFY(shownNotice<AppAlertDialog>(&page));
        AppAlertDialog *alert = shownNotice<AppAlertDialog>(&page);
        QCOMPARE(noticeText(alert, "alertDialogSubtitle"), I18n::t(message));
        auto *text = alert->findChild<QLabel *>(QStringLiteral("alertDialogErrorText"));
        QVERIFY(text);
        QVERIFY2(text->text().contains(details), qPrintable(text->text()));
        // Nothing reached the preferences store, in the clear or otherwise, and no key was made.
        QVERIFY(!m_stores->settingsFile()->contains(key));
        // The store stays empty, so the failed save did not even create an encryption key.
        QVERIFY(m_stores->keys->entries.isEmpty());
        // The switch, the settings and the theme hold what is stored: the change that was not kept
        // is neither shown nor applied, also not by a later unrelated change.
        QCOMPARE(toggle->isChecked(), before);
        QCOMPARE(m_stores->settings->darkMode(), false);
        QCOMPARE(m_stores->settings->automaticUpdates(), true);
        QVERIFY(!Theme::isDark());
        // Both failure sources are cleared before the unrelated save, so that save succeeds and
        // would write anything still pending.
        m_stores->keys->locked = false;
        m_stores->preferences->fail = false;
        awaitTask(m_stores->settings->completeOnboarding());
        QVERIFY(!Theme::isDark());
        QCOMPARE(toggle->isChecked(), before);
        // reloaded() reads the files again, so these checks show the dropped change was not
        // written late either.
        QCOMPARE(m_stores->reloaded()->darkMode(), false);
        QCOMPARE(m_stores->reloaded()->automaticUpdates(), true);
    }

    void languageChangesEveryTextAtOnce()
    {
        // Onboarding is completed first so AppWidget builds the shell; the last reset test shows
        // the opposite case.
        awaitTask(m_stores->settings->completeOnboarding());
        BootstrapData data;
        data.settingsController = m_stores->settings;
        AppWidget app(data);
        app.resize(1280, 900);
        app.show();
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        app.shell()->_handleViewChange(QStringLiteral("settings"));
        // A lambda because a language change rebuilds the view, so the SettingsPage must be looked
        // up again after each change.
        const auto page = [&app] { return qobject_cast<SettingsPage *>(app.shell()->currentPage()->body()); };
        QVERIFY(page());
        const QString before = app.shell()->currentPage()->title();

        // As a person picks an entry: the drop-down has the focus, its entry changes, it is activated.
        const auto choose = [&](const QString &code) {
            QComboBox *box = page()->languageBox();
            box->setFocus(Qt::TabFocusReason);
            // The drop-down index is the code's position in languageCodes, so that list and the
            // entries must stay in the same order.
            const int index = SettingsPage::languageCodes().indexOf(code);
            box->setCurrentIndex(index);
            emit box->activated(index);
        };
        choose(QStringLiteral("en"));
        QTRY_COMPARE(app.shell()->currentPage()->title(), QStringLiteral("Settings"));
        // Confirms the title really changed from the Portuguese one.
        QVERIFY(before != QStringLiteral("Settings"));
        QComboBox *box = page()->languageBox();
        QCOMPARE(box->currentData().toString(), QStringLiteral("en"));
        QCOMPARE(box->currentText(), QStringLiteral("English"));
        QCOMPARE(page()->darkModeSwitch()->text(), QStringLiteral("Dark mode"));
        // Screen readers relate the drop-down to the text that says what it chooses.
        const auto labels = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), I18n::t(QStringLiteral("selectLanguage")));
        // The rebuilt view gives the focus back to the drop-down.
        QTRY_VERIFY(box->hasFocus());
        // The locale reaches the file after the view is rebuilt, hence QTRY on the stored value.
        QTRY_COMPARE(m_stores->storedLocale(), std::optional<QString>(QStringLiteral("en")));

        choose(QStringLiteral("system"));
        QTRY_COMPARE(page()->languageBox()->currentData().toString(), QStringLiteral("system"));
        // Choosing system clears the locale: the controller already holds nullopt, and the file
        // drops it after a while.
        QCOMPARE(m_stores->settings->locale(), std::nullopt);
        QTRY_COMPARE(m_stores->storedLocale(), std::nullopt);
    }

    void checkForUpdates_data()
    {
        QTest::addColumn<QByteArray>("feedVersion");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same version") << QByteArray("1.4.0") << false;
        // 1.10.0 is newer than 1.4.0 only when the parts are compared as numbers (10 > 4); as text
        // it would sort lower, so this row tells the two apart.
        QTest::newRow("newer release") << QByteArray("1.10.0") << true;
    }
    void checkForUpdates()
    {
        QFETCH(QByteArray, feedVersion);
        QFETCH(bool, newer);
        serveFeed(feedVersion);
        // The check runs whatever the automatic-updates setting.
        awaitTask(m_stores->settings->updateAutomaticUpdatesToggle(false));
        SettingsPage &page = open();
        OrvixButton *button = page.generalCard()->checkButton();
        QCOMPARE(button->text(), QStringLiteral("Verificar atualizações agora"));
        button->click();
        // Exactly one request reaches the server per press.
        QTRY_COMPARE(m_server->requests().size(), 1);
        QTRY_VERIFY(!page.generalCard()->isChecking());
        QCOMPARE(button->text(), QStringLiteral("Verificar atualizações agora"));
        // No newer version gives a success notice with noUpdateAvailable and no update dialog; a
        // newer one gives the dialog with a banner and no success notice.
        if (!newer) {
            SuccessDialog *success = shownNotice<SuccessDialog>(&page);
            QVERIFY(success);
            QCOMPARE(noticeText(success, "successDialogSubtitle"),
                     I18n::t(QStringLiteral("noUpdateAvailable")));
            QVERIFY(!shownDialog(QStringLiteral("updateDialog")));
            return;
        }
        QTRY_VERIFY(shownDialog(QStringLiteral("updateDialog")));
        QDialog *dialog = shownDialog(QStringLiteral("updateDialog"));
        QVERIFY(!shownNotice<SuccessDialog>(&page));
        auto *banner = dialog->findChild<UpdateBanner *>();
        QVERIFY(banner);
        QCOMPARE(banner->version(), QStringLiteral("1.10.0"));
        banner->updateButton()->click();
        // The banner's update button opens the download URL from the feed through the launcher.
        QCOMPARE(m_launcher.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://lanorix.app/download/lanorix-1.10.0.exe"))});
        // The banner's close button closes the dialog around it.
        banner->closeButton()->click();
        QTRY_VERIFY(!shownDialog(QStringLiteral("updateDialog")));
    }

    void pressWhileCheckingStartsNothing()
    {
        // With a silent server the check stays running, as isChecking confirms below.
        m_server->setSilent(true);
        SettingsPage &page = open();
        OrvixButton *button = page.generalCard()->checkButton();
        button->click();
        QTRY_COMPARE(m_server->requests().size(), 1);
        QVERIFY(page.generalCard()->isChecking());
        QCOMPARE(button->text(), QStringLiteral("Aguarde..."));
        button->setFocus(Qt::TabFocusReason);
        // Both a mouse click and Return while checking must be ignored; the request count taken
        // next shows whether either started a second check.
        button->click();
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY(page.generalCard()->isChecking());
        // The feed goes away: the one check ends, and only one ever ran. The feed was never read, so
        // the person hears that the check failed, not that no update exists.
        const qsizetype received = m_server->requests().size();
        m_server.reset();
        QTRY_VERIFY(!page.generalCard()->isChecking());
        QCOMPARE(received, 1);
        // Exactly one alert exists, so the failure is reported once.
        QCOMPARE(page.findChildren<AppAlertDialog *>().size(), 1);
        QVERIFY(!shownNotice<SuccessDialog>(&page));
        QCOMPARE(noticeText(shownNotice<AppAlertDialog>(&page), "alertDialogSubtitle"),
                 I18n::t(QStringLiteral("updateCheckError")));
        QCOMPARE(button->text(), QStringLiteral("Verificar atualizações agora"));
    }

    void versionAndTermsOfUse()
    {
        SettingsPage &page = open();
        QLabel *version = page.aboutCard()->versionLabel();
        QVERIFY(version);
        // The label is built from the application version set in initTestCase.
        QCOMPARE(version->text(), QStringLiteral("Versão 1.4.0"));
        page.aboutCard()->termsButton()->click();
        QCOMPARE(m_launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://lanorix.app/"))});
    }

    void cancelledResetChangesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelledResetChangesNothing()
    {
        QFETCH(bool, escape);
        // A stats row and dark mode are stored first, so a reset that ran anyway would show as a
        // zero count or light mode.
        awaitTask(m_stores->stats->insertStat(NetworkStat{std::nullopt, QStringLiteral("2026-01-02T10:00:00"),
                                                          90.5, 20.0, 12.0, 0, 0, QString(), std::nullopt}));
        awaitTask(m_stores->settings->updateDarkModeToggle(true));
        SettingsPage &page = open();
        page.advancedCard()->resetButton()->click();
        QTRY_VERIFY(shownDialog(QStringLiteral("resetConfirmation")));
        QDialog *dialog = shownDialog(QStringLiteral("resetConfirmation"));
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton *>(QStringLiteral("resetCancel"))->click();
        QTRY_VERIFY(!shownDialog(QStringLiteral("resetConfirmation")));
        // Events are processed once more so any work queued when the dialog closed has run before
        // the checks.
        QCoreApplication::processEvents();
        QCOMPARE(m_stores->rows(QStringLiteral("network_stats")), 1);
        QVERIFY(m_stores->settings->darkMode());
        // No exit timer was requested, so no exit is pending.
        QVERIFY(!m_exitTimer);
        QVERIFY(!shownNotice<SuccessDialog>(&page));
    }

    void confirmedResetEmptiesTheStoresAndCloses()
    {
        Stores &stores = *m_stores;
        // Every store is filled and every setting moved off its default, so the checks after the
        // reset can tell that each was cleared.
        awaitTask(stores.stats->insertStat(NetworkStat{std::nullopt, QStringLiteral("2026-01-02T10:00:00"),
                                                       90.5, 20.0, 12.0, 0, 0, QString(), std::nullopt}));
        awaitTask(stores.scans->insert({{QStringLiteral("date"), QStringLiteral("2026-01-02T10:05:00")},
                                        {QStringLiteral("ips"), QStringLiteral("198.18.0.1,198.18.0.7")}}));
        awaitTask(
            stores.devices->insertOrUpdate({{QStringLiteral("ip_address"), QStringLiteral("198.18.0.7")}}));
        awaitTask(stores.settings->updateDarkModeToggle(true));
        awaitTask(stores.settings->updateAutomaticUpdatesToggle(false));
        awaitTask(stores.settings->completeOnboarding());
        // updateLocale is not awaited, hence QTRY on the file containing the locale key.
        stores.settings->updateLocale(Language{QStringLiteral("en"), QString()});
        QTRY_VERIFY(stores.settingsFile()->contains(PreferencesService::localeKey));
        // The key entry was written by the saves above; the reset must leave this same value in
        // place.
        const QString key = stores.keys->entries.value(EncryptionHelper::keyEntryName);
        QVERIFY(!key.isEmpty());

        // The frame builds the view anew when the theme changes, as it does during the reset.
        BootstrapData data;
        data.settingsController = stores.settings;
        SettingsServices testServices = services();
        // A shell with one view that builds a SettingsPage from this test's services, so
        // m_exitTimer and m_exits belong to this test.
        AppShell shell(data,
                       {{QStringLiteral("home"), [&](const ViewContext &context) {
                             return ShellView{QStringLiteral("Settings"),
                                              new SettingsPage(context.data.settingsController, testServices),
                                              {}};
                         }}});
        // Each changed signal rebuilds the shell's view, so the page that started the reset may be
        // replaced while it runs; the notice is therefore looked for on the shell.
        connect(stores.settings.get(), &AppSettingsController::changed, &shell, &AppShell::refresh);
        shell.resize(1280, 900);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        auto *page = qobject_cast<SettingsPage *>(shell.currentPage()->body());
        page->advancedCard()->resetButton()->click();
        QTRY_VERIFY(shownDialog(QStringLiteral("resetConfirmation")));
        shownDialog(QStringLiteral("resetConfirmation"))
            ->findChild<QPushButton *>(QStringLiteral("resetConfirm"))
            ->click();

        QTRY_VERIFY(shownNotice<SuccessDialog>(&shell));
        QCOMPARE(noticeText(shownNotice<SuccessDialog>(&shell), "successDialogSubtitle"),
                 I18n::t(QStringLiteral("appRestored")));
        QVERIFY(m_exitTimer);
        QVERIFY(m_exitTimer->isActive());
        QVERIFY(m_exitTimer->isSingleShot());
        // Exit waits on a single-shot 3000 ms timer and has not happened yet.
        QCOMPARE(m_exitTimer->interval(), 3000);
        QCOMPARE(m_exits, 0);

        QCOMPARE(stores.rows(QStringLiteral("network_stats")), 0);
        QCOMPARE(stores.rows(QStringLiteral("scan_history")), 0);
        QCOMPARE(stores.rows(QStringLiteral("devices")), 0);
        // Stores are empty and settings are back to their defaults, except the locale, which
        // survives as en, and the encryption key, which keeps its value.
        const std::shared_ptr<AppSettingsController> next = stores.reloaded();
        QCOMPARE(next->darkMode(), false);
        QCOMPARE(next->automaticUpdates(), true);
        QCOMPARE(next->hasViewedOnboarding(), false);
        QCOMPARE(next->locale(), (Language{QStringLiteral("en"), QString()}));
        QCOMPARE(stores.keys->entries.value(EncryptionHelper::keyEntryName), key);

        // start(0) restarts the timer with no delay, so it times out on the next pass of the event
        // loop.
        m_exitTimer->start(0); // the 3 s are up
        QTRY_COMPARE(m_exits, 1);

        // The next start begins with the onboarding.
        BootstrapData restarted;
        restarted.settingsController = next;
        // The reloaded controller has onboarding unviewed again, so the app shows onboarding and
        // no shell.
        AppWidget app(restarted);
        QVERIFY(app.onboarding());
        QVERIFY(!app.shell());
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
