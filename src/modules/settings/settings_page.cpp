/*
 * Builds the settings view from cards and keeps every control in step with the shared
 * AppSettingsController. The style and language cards are built here, the other cards by their own
 * classes, and the schedule and alert cards only when monitoring services are given. CardFlow
 * places the cards inside a vertical scroll area. The dark-mode switch and the language drop-down
 * write through the controller, and sync redraws the shown values whenever the controller emits
 * changed. Before a change that may rebuild the view, rememberFocus stores the focused control and
 * the scroll position in a slot shared by the whole process, which the next page to be shown
 * restores.
 */
#include "settings_page.h"

#include "about_card.h"
#include "advanced_settings_card.h"
#include "card_flow.h"
#include "core/i18n/i18n.h"
#include "core/monitoring/network_monitor.h"
#include "core/settings/app_settings_controller.h"
#include "general_settings_card.h"
#include "history_settings_card.h"
#include "monitoring_cards.h"
#include "services/update_service.h"
#include "setting_change.h"
#include "settings_card.h"
#include "shared/styles/app_icons.h"
#include "shared/widgets/app_card_shell.h"
#include "shared/widgets/toggle_switch.h"
#include "shared/widgets/vertical_scroll_area.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// A change of theme or language builds the view anew; the control that made it keeps the focus
// and the scroll position stays, so keyboard users carry on where they were.
struct ViewState
{
    // showEvent compares this with itself, so the page that stored the state never restores it;
    // only a page built after it does.
    const void *page = nullptr; // the view that asked
    // Object name of the focused control, found again with findChild; empty when the focus was
    // outside the page, and then only the scroll is restored.
    QString focus;
    bool keyboard = false; // the focus came from the keyboard: show its ring again
    int scroll = 0;
};

// One slot for the whole process, shared by every SettingsPage, so a state outlives the page that
// stored it; each rememberFocus overwrites the one before.
std::optional<ViewState> &pendingState()
{
    static std::optional<ViewState> state;
    return state;
}

struct LanguageEntry
{
    const char *key;
    const char *code;
};

// The order here is the order of the drop-down items and of languageCodes, and "system" at index 0
// is the entry sync falls back to.
constexpr LanguageEntry kLanguages[] = {
    {"systemDefault", "system"},
    {"portuguese", "pt"},
    {"english", "en"},
    {"spanish", "es"},
};

} // namespace

AutostartEntry SettingsServices::autostart() const
{
    // An empty directory falls to AutostartEntry::forThisProgram; any other directory gets an
    // entry for this executable's path.
    if (autostartDirectory.isEmpty())
        return AutostartEntry::forThisProgram();
    return AutostartEntry(autostartDirectory, QCoreApplication::applicationFilePath());
}

// history, monitoring and autostartDirectory keep their defaults; view fills the first two from
// the context.
SettingsServices SettingsServices::standard(Launcher &launcher, UpdateService *updates)
{
    SettingsServices services;
    services.updates = updates;
    services.launcher = &launcher;
    // QCoreApplication::exit ends the event loop rather than the process at once.
    services.exitApplication = [] { QCoreApplication::exit(0); };
    services.exitTimer = [](QObject *parent) { return new QTimer(parent); };
    return services;
}

QStringList SettingsPage::languageCodes()
{
    QStringList codes;
    for (const LanguageEntry &entry : kLanguages)
        codes << QString::fromLatin1(entry.code);
    return codes;
}

SettingsPage::SettingsPage(std::shared_ptr<AppSettingsController> settings, SettingsServices services,
                           QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_services(std::move(services)), m_flow(new CardFlow)
{
    setObjectName(QStringLiteral("settingsPage"));

    // The cards that sync refreshes are built before m_cards lists them, and the order of m_cards
    // is the order CardFlow receives.
    m_general = new GeneralSettingsCard(*m_settings, m_services);
    m_about = new AboutCard(*m_services.launcher);
    m_history = new HistorySettingsCard(m_settings, m_services.history);
    m_advanced = new AdvancedSettingsCard(m_settings, m_services);
    m_cards = {
        settingsCard(AppIcon::Settings, QStringLiteral("styleSettings"), styleCard()),
        settingsCard(AppIcon::Language, QStringLiteral("language"), languageCard()),
        settingsCard(AppIcon::Tune, QStringLiteral("generalSettings"), m_general),
    };
    // Without monitoring services these two cards are never built, so scheduleCard and alertCard
    // return null.
    if (m_services.monitoring) {
        m_schedule = new ScheduleSettingsCard(*m_services.monitoring, m_services.autostart());
        m_alerts = new AlertSettingsCard(*m_services.monitoring);
        m_cards << settingsCard(AppIcon::Update, QStringLiteral("scheduleSettings"), m_schedule)
                << settingsCard(AppIcon::NetworkCheck, QStringLiteral("alertsSettings"), m_alerts);
    }
    m_cards << settingsCard(AppIcon::InfoOutline, QStringLiteral("aboutTitle"), m_about)
            << settingsCard(AppIcon::History, QStringLiteral("historySettings"), m_history)
            << settingsCard(AppIcon::SettingsBackupRestore, QStringLiteral("advancedSettings"), m_advanced);
    m_flow->setCards(m_cards);

    m_scroll = new VerticalScrollArea(m_flow, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    // The first sync sets the controls to the stored values; later ones follow each changed
    // signal.
    sync();
    connect(m_settings.get(), &AppSettingsController::changed, this, &SettingsPage::sync);
}

QWidget *SettingsPage::styleCard()
{
    auto *body = new SettingsCardBody(QStringLiteral("styleSettingsSubtitle"));
    m_darkMode = new ToggleSwitch(I18n::t(QStringLiteral("darkMode")));
    m_darkMode->setObjectName(QStringLiteral("darkModeSwitch"));
    body->add(3, switchRow(AppIcon::DarkMode, m_darkMode));
    // rememberFocus runs before the save, because the save may rebuild the view.
    connect(m_darkMode, &ToggleSwitch::clicked, this, [this](bool on) {
        rememberFocus();
        saveSetting(this, m_settings->updateDarkModeToggle(on));
    });
    return body;
}

QWidget *SettingsPage::languageCard()
{
    auto *body = new SettingsCardBody(QStringLiteral("selectLanguage"));
    m_language = outlinedComboBox();
    m_language->setObjectName(QStringLiteral("languageBox"));
    m_language->setAccessibleName(I18n::t(QStringLiteral("language")));
    for (const LanguageEntry &entry : kLanguages)
        m_language->addItem(I18n::t(QString::fromLatin1(entry.key)), QString::fromLatin1(entry.code));
    body->add(12, m_language);
    // On some desktops a drop-down is read by its current entry; the label says what it chooses.
    body->labelFor(m_language);
    // Only a choice made by the user counts, not the drop-down showing the stored language.
    connect(m_language, &QComboBox::activated, this, &SettingsPage::chooseLanguage);
    return body;
}

void SettingsPage::chooseLanguage(int index)
{
    // An index with no item, such as -1, gives an empty code, and then nothing is stored.
    const QString code = m_language->itemData(index).toString();
    if (code.isEmpty())
        return;
    rememberFocus();
    I18n::setLanguage(*m_settings, code);
}

void SettingsPage::sync()
{
    m_darkMode->setChecked(m_settings->darkMode());
    const std::optional<Language> locale = m_settings->locale();
    // No stored locale means following the system. A code missing from kLanguages, such as "fr",
    // makes findData return -1, and index 0 is shown.
    const QString code = locale ? locale->languageCode : QStringLiteral("system");
    const int index = m_language->findData(code);
    // setCurrentIndex does not emit activated, so this never calls chooseLanguage back.
    m_language->setCurrentIndex(index >= 0 ? index : 0);
    m_general->sync();
    m_history->sync();
}

void SettingsPage::rememberFocus()
{
    QWidget *focused = focusWidget();
    ViewState state;
    state.page = this;
    // Only a focus inside this page is kept; otherwise focus stays empty and keyboard false.
    if (focused && isAncestorOf(focused)) {
        state.focus = focused->objectName();
        auto *button = qobject_cast<ButtonBase *>(focused);
        // A control that is not a ButtonBase counts as keyboard-focused; a ButtonBase reports this
        // itself, so a button clicked with the mouse gets no ring back.
        state.keyboard = !button || button->hasKeyboardFocus();
    }
    state.scroll = m_scroll->verticalScrollBar()->value();
    pendingState() = state;
}

SettingsPage::~SettingsPage()
{
    // A change that built nothing anew (a failed save, the same language) leaves no state behind
    // for a later visit.
    if (pendingState() && pendingState()->page == this)
        pendingState().reset();
}

void SettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A copy, because the slot is reset below.
    std::optional<ViewState> state = pendingState();
    if (!state || state->page == this)
        return;
    pendingState().reset();
    m_scroll->verticalScrollBar()->setValue(state->scroll);
    if (state->focus.isEmpty())
        return;
    if (auto *target = findChild<QWidget *>(state->focus))
        target->setFocus(state->keyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

int SettingsPage::columns() const
{
    return m_flow->columns();
}

ShellView SettingsPage::view(const ViewContext &context)
{
    // Without a settings controller the shell gets the title and no widget.
    if (!context.data.settingsController)
        return {I18n::t(QStringLiteral("settingsTitle")), nullptr, {}};
    SettingsServices services =
        SettingsServices::standard(context.launcher, context.data.updateService.get());
    services.history = context.data.historyStore;
    if (context.data.monitor)
        services.monitoring = &context.data.monitor->settings();
    return {I18n::t(QStringLiteral("settingsTitle")),
            new SettingsPage(context.data.settingsController, services),
            {}};
}
