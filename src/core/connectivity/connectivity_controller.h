#pragma once

#include "core/utils/observable_controller.h"
#include <QCoro/QCoroTask>

#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

// Tells whether the PC can reach the internet: a name resolution of one public host every
// period, online when it yields an address within the look-up limit.
class ConnectivityController : public ObservableController
{
    Q_OBJECT

public:
    // Starts one look-up of a host name and yields whether it gave an address. The system's one
    // runs on a thread of its own; starting it may throw (no thread can be made).
    using Resolver = std::function<QFuture<bool>(const QString &host)>;

    // The probe host of the build settings, every 10 s, at most 3 s per look-up.
    explicit ConnectivityController(QObject *parent = nullptr);
    ConnectivityController(QString probeHost, std::chrono::milliseconds checkInterval,
                           std::chrono::milliseconds lookupTimeout, QObject *parent = nullptr,
                           Resolver resolver = {});
    ~ConnectivityController() override;

    // Absent until the first check has finished.
    std::optional<bool> isOnline() const { return m_isOnline; }
    bool isChecking() const { return m_isChecking; }
    std::chrono::milliseconds checkInterval() const { return m_checkInterval; }
    std::chrono::milliseconds lookupTimeout() const { return m_lookupTimeout; }

    // Starts the periodic checks and runs one at once; calling it again restarts them.
    void initialize();
    // Stops the checks and drops every listener.
    void dispose() override;

private:
    QCoro::Task<> _checkStatus();
    QCoro::Task<bool> _hasInternetAccess();
    void _setChecking(bool value);
    void _updateOnlineStatus(bool value);

    QString m_probeHost;
    std::chrono::milliseconds m_checkInterval;
    std::chrono::milliseconds m_lookupTimeout;
    Resolver m_resolver;
    std::optional<bool> m_isOnline;
    bool m_isChecking = false;
    QTimer *_timer = nullptr;
};
