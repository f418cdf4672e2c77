/*
 * Runs blocking name look-ups off the caller's thread and bounds how long anyone waits for one.
 * resolveOnWorker hands back a future fed by a detached thread. answeredWithin waits on that
 * future's finished signal up to a time limit. resolves chains the two.
 */
#include "core/connectivity/name_lookup.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QPromise>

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

namespace NameLookup {

// The thread touches nothing but its own copies and the promise.
QFuture<bool> resolveOnWorker(const QString &host)
{
    QPromise<bool> promise;
    QFuture<bool> future = promise.future();
    // Starting the promise before the thread runs makes the future report that it is running from
    // the moment it is returned.
    promise.start();
    std::thread([name = host.toStdString(), promise = std::move(promise)]() mutable {
#ifdef Q_OS_WIN
        WSADATA wsa;
        // On Windows each thread initialises the socket library for its own look-up and cleans up
        // only if that start succeeded.
        const bool started = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
#endif
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC; // IPv4 or IPv6, whichever the resolver has
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        // Counts as resolved only when the call succeeded and produced at least one entry with an
        // address.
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

QCoro::Task<bool> resolves(QString host, std::chrono::milliseconds limit)
{
    co_return co_await answeredWithin(resolveOnWorker(host), limit);
}

QCoro::Task<bool> answeredWithin(QFuture<bool> lookup, std::chrono::milliseconds limit)
{
    QFutureWatcher<bool> watcher;
    watcher.setFuture(lookup);
    // The timed wait yields an empty optional when the limit passes first; the thread keeps
    // running and its late result is simply ignored.
    const auto finished = co_await qCoro(&watcher, &QFutureWatcher<bool>::finished, limit);
    // A future that finished without a result counts as false, so result() is never read when
    // nothing was added.
    co_return finished.has_value() && watcher.future().resultCount() > 0 && watcher.result();
}

} // namespace NameLookup
