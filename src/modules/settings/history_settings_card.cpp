/*
 * Builds the history card: a drop-down of the controller's keep-history choices, saved only when
 * the person picks one, and a compact button with a progress row. The progress row is fed by the
 * store's compactProgress signal. With no history store, the button starts disabled and no
 * progress is connected. compact() disables the button while it runs, which also refuses a second
 * run, then re-enables it before reporting the outcome in an alert or a success message.
 */
#include "history_settings_card.h"

#include "core/history/history_store.h"
#include "core/i18n/i18n.h"
#include "core/settings/app_settings_controller.h"
#include "core/utils/failure_text.h"
#include "setting_change.h"
#include "settings_card.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/task_progress_row.h"

#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Zero means keep forever and one has its own wording; any other count is passed in, e.g. 6 gives
// keepHistoryMonths with count "6".
QString monthsText(int months)
{
    if (months == 0)
        return I18n::t(QStringLiteral("keepHistoryForever"));
    if (months == 1)
        return I18n::t(QStringLiteral("keepHistoryOneMonth"));
    return I18n::t(QStringLiteral("keepHistoryMonths"), {{QStringLiteral("count"), QString::number(months)}});
}

} // namespace

HistorySettingsCard::HistorySettingsCard(std::shared_ptr<AppSettingsController> settings,
                                         std::shared_ptr<HistoryStore> history, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_history(std::move(history))
{
    setObjectName(QStringLiteral("historySettingsCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new SettingsCardBody(QStringLiteral("historySettingsSubtitle"), this);
    layout->addWidget(body);

    m_keep = outlinedComboBox(body);
    m_keep->setObjectName(QStringLiteral("keepHistoryBox"));
    m_keep->setAccessibleName(I18n::t(QStringLiteral("keepHistoryFor")));
    // Each item carries its month count as data, so sync() and the activated handler work with
    // values rather than positions.
    for (const int months : AppSettingsController::keepHistoryChoices)
        m_keep->addItem(monthsText(months), months);
    body->add(12, m_keep);
    // Only a choice made by the person counts, not the drop-down showing the stored one.
    connect(m_keep, &QComboBox::activated, this, [this](int index) {
        const int months = m_keep->itemData(index).toInt();
        saveSetting(this, m_settings->updateKeepHistoryMonths(months));
    });

    m_compact = cardWideButton(I18n::t(QStringLiteral("compactDatabase")));
    m_compact->setEnabled(m_history != nullptr);
    body->add(16, m_compact);
    m_progress = new TaskProgressRow(I18n::t(QStringLiteral("compactDatabase")), false, body);
    m_progress->hide();
    body->add(8, m_progress);
    connect(m_compact, &OrvixButton::clicked, this, [this] { compact(); });
    if (m_history)
        connect(m_history.get(), &HistoryStore::compactProgress, this, [this](double fraction) {
            // The fraction becomes a whole percentage, e.g. 0.426 gives lround(42.6) = 43.
            m_progress->setProgress(fraction, I18n::t(QStringLiteral("compactingDatabase"),
                                                      {{QStringLiteral("progress"),
                                                        QString::number(std::lround(fraction * 100))}}));
        });
    sync();
}

void HistorySettingsCard::sync()
{
    const int index = m_keep->findData(m_settings->keepHistoryMonths());
    // A stored value missing from the choices shows the first entry, without changing what is
    // stored.
    m_keep->setCurrentIndex(index >= 0 ? index : 0);
}

QCoro::Task<> HistorySettingsCard::compact()
{
    // compact() is public, so the disabled button also serves as the guard against starting while
    // a compaction runs.
    if (!m_history || !m_compact->isEnabled())
        co_return;
    QPointer<HistorySettingsCard> self(this);
    // The copy keeps the store alive across the await, even if the card is destroyed meanwhile.
    const std::shared_ptr<HistoryStore> history = m_history;
    m_compact->setEnabled(false);
    // Reset to 0 before showing, so a previous run's last percentage never flashes up.
    m_progress->setProgress(0, I18n::t(QStringLiteral("compactingDatabase"),
                                       {{QStringLiteral("progress"), QStringLiteral("0")}}));
    m_progress->show();
    std::exception_ptr failure;
    try {
        co_await history->compact();
    } catch (...) {
        failure = std::current_exception();
    }
    // The card is gone: its widgets must not be touched, and no outcome is shown.
    if (!self)
        co_return;
    m_progress->hide();
    m_compact->setEnabled(true);
    if (failure)
        Dialogs::alert(window(), failureText(failure), I18n::t(QStringLiteral("errorCompacting")));
    else
        Dialogs::success(window(), I18n::t(QStringLiteral("databaseCompacted")));
}
