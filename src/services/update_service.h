#pragma once

#include "core/models/app_update_info.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// What one check learned: the newer release, if there is one, and why the feed could not be read
// or understood, if it could not (the text of the diagnostic log).
struct UpdateCheck
{
    std::optional<AppUpdateInfo> update;
    std::optional<QString> failure;
};

// Asks the product's release feed whether a newer release than the running one exists.
class UpdateService
{
public:
    // The program's one instance is made at start-up (the build setting's feed, the running
    // version) and handed to the screens; tests make their own over a local feed. A feed that has
    // not answered in full within `answerTimeout` counts as unreachable.
    UpdateService(QUrl feedUrl, QString runningVersion,
                  std::chrono::milliseconds answerTimeout = std::chrono::seconds(15));
    UpdateService(const UpdateService &) = delete;
    UpdateService &operator=(const UpdateService &) = delete;

    // Yields the feed's record when it announces a higher version; nothing otherwise, and nothing
    // without a request when neither automatic checks are on nor the check is forced. Never fails.
    QCoro::Task<std::optional<AppUpdateInfo>> checkForUpdates(bool automaticUpdates, bool forceCheck = false);
    // The same check, saying also why it learned nothing: a person who asked must not be told that
    // no update exists when the feed was never read (no name server, no connection, no answer).
    QCoro::Task<UpdateCheck> check(bool automaticUpdates, bool forceCheck = false);

    const QUrl &feedUrl() const { return m_feedUrl; }
    const QString &runningVersion() const { return m_runningVersion; }

private:
    bool _isNewVersionAvailable(const QString &version) const;

    QUrl m_feedUrl;
    QString m_runningVersion;
    std::chrono::milliseconds m_answerTimeout;
};
