/*
 * Drives the periodic internet check. initialize owns a timer whose ticks, and one immediate call,
 * run _checkStatus. That call asks the resolver for the probe host and awaits the answer within
 * the look-up limit, then updates the two observable flags. Listeners hear of a change only when
 * the checking flag or the online state really changes. dispose stops the timer and drops every
 * listener.
 */
#include "core/connectivity/connectivity_controller.h"

#include "build_config.h"
#include "core/connectivity/name_lookup.h"

#include <QDebug>
#include <QFuture>
#include <QPointer>
#include <QTimer>

#include <exception>

// Delegates to the full constructor with the build's probe host, a 10 s interval and a 3 s look-up
// limit.
ConnectivityController::ConnectivityController(QObject *parent)
    : ConnectivityController(QString::fromUtf8(BuildConfig::connectivityProbeHost), std::chrono::seconds(10),
                             std::chrono::seconds(3), parent)
{
}

ConnectivityController::ConnectivityController(QString probeHost, std::chrono::milliseconds checkInterval,
                                               std::chrono::milliseconds lookupTimeout, QObject *parent,
                                               Resolver resolver)
    : ObservableController(parent), m_probeHost(std::move(probeHost)), m_checkInterval(checkInterval),
      m_lookupTimeout(lookupTimeout),
      m_resolver(resolver ? std::move(resolver) : Resolver(NameLookup::resolveOnWorker))
{
}

ConnectivityController::~ConnectivityController() = default;

void ConnectivityController::initialize()
{
    // Removing the previous timer first keeps a second initialize from leaving two timers firing
    // checks.
    if (_timer) {
        _timer->stop();
        delete _timer;
        _timer = nullptr;
    }
    _timer = new QTimer(this);
    _timer->setInterval(m_checkInterval);
    connect(_timer, &QTimer::timeout, this, [this] { _checkStatus(); });
    _timer->start();
    // Checking at once gives isOnline a value without waiting a whole interval.
    _checkStatus();
}

void ConnectivityController::dispose()
{
    if (_timer) {
        _timer->stop();
        delete _timer;
        _timer = nullptr;
    }
    ObservableController::dispose();
    // Drops connections made directly to the changed signal, in addition to what the base dispose
    // releases.
    disconnect(this, &ConnectivityController::changed, nullptr, nullptr);
}

QCoro::Task<> ConnectivityController::_checkStatus()
{
    // Skips a tick while the previous check is still awaiting its answer, so checks never overlap.
    if (m_isChecking)
        co_return;
    QPointer<ConnectivityController> self(this);
    _setChecking(true);
    // A check that cannot run counts as offline; the flag must come down whatever happens, or
    // every later tick would find it up and skip its check.
    bool online = false;
    try {
        online = co_await _hasInternetAccess();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Connectivity Check Error: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Connectivity Check Error: unknown failure");
    }
    // The controller may be destroyed while the look-up is awaited; the guard stops the coroutine
    // before it touches members.
    if (!self)
        co_return;
    _updateOnlineStatus(online);
    _setChecking(false);
}

QCoro::Task<bool> ConnectivityController::_hasInternetAccess()
{
    co_return co_await NameLookup::answeredWithin(m_resolver(m_probeHost), m_lookupTimeout);
}

void ConnectivityController::_setChecking(bool value)
{
    if (m_isChecking == value)
        return;
    m_isChecking = value;
    notify();
}

void ConnectivityController::_updateOnlineStatus(bool value)
{
    // Comparing the optional with a bool treats "not yet known" as different from both values, so
    // the first result always notifies.
    if (m_isOnline == value)
        return;
    m_isOnline = value;
    notify();
}
