#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AppSettingsController;
class HistoryStore;
class OrvixButton;
class QComboBox;
class TaskProgressRow;

// The body of the history card: how long the history is kept ("keep history for": forever, or 1, 3,
// 6 or 12 months; older records are deleted at the next start), and the button that compacts the
// database file afterwards, with its progress.
class HistorySettingsCard : public QWidget
{
    Q_OBJECT
public:
    HistorySettingsCard(std::shared_ptr<AppSettingsController> settings,
                        std::shared_ptr<HistoryStore> history, QWidget *parent = nullptr);

    QComboBox *keepHistoryBox() const { return m_keep; }
    OrvixButton *compactButton() const { return m_compact; }
    TaskProgressRow *compactProgress() const { return m_progress; }

    // Shows the stored choice.
    void sync();
    // Compacts the database and says how it went.
    QCoro::Task<> compact();

private:
    std::shared_ptr<AppSettingsController> m_settings;
    std::shared_ptr<HistoryStore> m_history;
    QComboBox *m_keep;
    OrvixButton *m_compact;
    TaskProgressRow *m_progress;
};
