#include "core/connectivity/connectivity_controller.h"

#include "build_config.h"

#include <QCoroSignal>
#include <QDebug>
#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <exception>
#include <string>
#include <thread>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>
#endif

namespace {

// The system resolver blocks, possibly far longer than our limit, so each look-up gets a thread of
// its own that nobody waits for: a hung resolver then costs one idle thread, never the UI, never
// the shared pool, never the exit. The thread touches nothing but its own copies and the promise.
QFuture<bool> resolveOnWorker(const QString &host)
{
    QPromise<bool> promise;
    QFuture<bool> future = promise.future();
    promise.start();
    std::thread([name = host.toStdString(), promise = std::move(promise)]() mutable {
#ifdef Q_OS_WIN
        WSADATA wsa;
        const bool started = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
#endif
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC; // IPv4 or IPv6, whichever the resolver has
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const bool resolved = getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0 && found != nullptr &&
                              found->ai_addr != nullptr && found->ai_addrlen > 0;
        if (found)
            freeaddrinfo(found);
#ifdef Q_OS_WIN
        if (started)
            WSACleanup();
#endif
        promise.addResult(resolved);
        promise.finish();
    }).detach();
    return future;
}

} // namespace

ConnectivityController::ConnectivityController(QObject *parent)
    : ConnectivityController(QString::fromUtf8(BuildConfig::connectivityProbeHost), std::chrono::seconds(10),
                             std::chrono::seconds(3), parent)
{
}

ConnectivityController::ConnectivityController(QString probeHost, std::chrono::milliseconds checkInterval,
                                               std::chrono::milliseconds lookupTimeout, QObject *parent,
                                               Resolver resolver)
    : ObservableController(parent), m_probeHost(std::move(probeHost)), m_checkInterval(checkInterval),
      m_lookupTimeout(lookupTimeout), m_resolver(resolver ? std::move(resolver) : Resolver(resolveOnWorker))
{
}

ConnectivityController::~ConnectivityController() = default;

void ConnectivityController::initialize()
{
    if (_timer) {
        _timer->stop();
        delete _timer;
        _timer = nullptr;
    }
    _timer = new QTimer(this);
    _timer->setInterval(m_checkInterval);
    connect(_timer, &QTimer::timeout, this, [this] { _checkStatus(); });
    _timer->start();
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
    disconnect(this, &ConnectivityController::changed, nullptr, nullptr);
}

QCoro::Task<> ConnectivityController::_checkStatus()
{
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
    if (!self)
        co_return;
    _updateOnlineStatus(online);
    _setChecking(false);
}

QCoro::Task<bool> ConnectivityController::_hasInternetAccess()
{
    QFutureWatcher<bool> watcher;
    watcher.setFuture(m_resolver(m_probeHost));
    const auto finished = co_await qCoro(&watcher, &QFutureWatcher<bool>::finished, m_lookupTimeout);
    co_return finished.has_value() && watcher.future().resultCount() > 0 && watcher.result();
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
    if (m_isOnline == value)
        return;
    m_isOnline = value;
    notify();
}
