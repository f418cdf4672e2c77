/*
 * Keeps one process-wide registry, under one mutex, of the running workers and the library path
 * each one uses. start counts a worker before its thread exists, and the thread uncounts it when
 * its work returns. stopAll asks each distinct library to stop and waits, within a limit, for the
 * count to reach zero. It then sets the closing flag, and post drops every message after that.
 */
#include "core/native/native_workers.h"

#include "core/native/native_functions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct Registry
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool closing = false;
    // removeOne drops a single entry, so two workers on the same library each keep their own until
    // they end.
    QStringList libraries; // one entry per running worker
};

// Kept apart from the registry so stopRequested can read it without the lock; it is set and never
// cleared.
std::atomic<bool> stopRequestedFlag{false};

// Never destroyed: a worker may still report its end while the process exits.
Registry &registry()
{
    static auto *instance = new Registry;
    return *instance;
}

} // namespace

void NativeWorkers::start(const QString &libraryPath, std::function<void()> work)
{
    Registry &r = registry();
    {
        const std::lock_guard lock(r.mutex);
        // Counted before the thread is made, so a stopAll that begins right after this still sees
        // the worker.
        ++r.running;
        r.libraries.append(libraryPath);
    }
    try {
        std::thread([libraryPath, work = std::move(work)] {
            work();
            Registry &r = registry();
            const std::lock_guard lock(r.mutex);
            --r.running;
            r.libraries.removeOne(libraryPath);
            r.ended.notify_all();
        }).detach();
    } catch (...) {
        // Making the thread failed, so the entry is undone before the error propagates and the
        // count still matches the live threads.
        const std::lock_guard lock(r.mutex);
        --r.running;
        r.libraries.removeOne(libraryPath);
        throw;
    }
}

void NativeWorkers::post(QObject *receiver, std::function<void()> message)
{
    Registry &r = registry();
    // The post is queued while the lock is held, so stopAll cannot set closing between the check
    // and the post.
    const std::lock_guard lock(r.mutex);
    if (!r.closing)
        QMetaObject::invokeMethod(receiver, std::move(message), Qt::QueuedConnection);
}

QObject *NativeWorkers::messageParent()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() ? app : nullptr;
}

bool NativeWorkers::stopAll(std::chrono::milliseconds limit)
{
    Registry &r = registry();
    stopRequestedFlag = true;
    QStringList libraries;
    {
        const std::lock_guard lock(r.mutex);
        libraries = r.libraries;
    }
    libraries.removeDuplicates();
    for (const QString &path : std::as_const(libraries)) {
        try {
            NativeFunctions(path).stopAllProbes();
        } catch (const std::exception &e) {
            // Waiting still bounds the exit; the call then simply runs until the limit.
            qDebug().noquote() << QStringLiteral("Native stop error: ") + QString::fromUtf8(e.what());
        }
    }
    std::unique_lock lock(r.mutex);
    const bool allEnded = r.ended.wait_for(lock, limit, [&r] { return r.running == 0; });
    // Set even after a timeout: workers still running go on uncounting themselves, but their
    // messages no longer reach the event loop.
    r.closing = true;
    if (!allEnded)
        qDebug().noquote() << QStringLiteral("Native workers still running at exit: ") +
                                  QString::number(r.running);
    return allEnded;
}

bool NativeWorkers::stopRequested()
{
    return stopRequestedFlag;
}

int NativeWorkers::running()
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    return r.running;
}
