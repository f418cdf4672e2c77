#pragma once

#include "core/native/native_workers.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace native_worker_detail {

template <typename Result> struct Outcome
{
    std::optional<Result> value;
    std::exception_ptr error;
};

template <> struct Outcome<void>
{
    std::exception_ptr error;
};

// Always suspends; the worker resumes the caller through the caller's event queue, behind every
// message the worker posted before it (progress included), so nothing overtakes the result.
template <typename Fn> class WorkerAwaitable
{
public:
    using Result = std::invoke_result_t<Fn>;

    WorkerAwaitable(QString libraryPath, Fn fn)
        : m_libraryPath(std::move(libraryPath)), m_fn(std::move(fn)),
          m_outcome(std::make_shared<Outcome<Result>>())
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> caller)
    {
        // Receives the resumption on the caller's thread. A child of the application there, so an
        // exit that drops the message unread still frees it, and nothing here touches Qt's queues
        // while the application is taking them down.
        QObject *context = new QObject(NativeWorkers::messageParent());
        NativeWorkers::start(m_libraryPath,
                             [fn = std::move(m_fn), outcome = m_outcome, context, caller]() mutable {
                                 try {
                                     if constexpr (std::is_void_v<Result>)
                                         fn();
                                     else
                                         outcome->value.emplace(fn());
                                 } catch (...) {
                                     outcome->error = std::current_exception();
                                 }
                                 NativeWorkers::post(context, [context, caller] {
                                     context->deleteLater();
                                     caller.resume();
                                 });
                             });
    }

    Result await_resume()
    {
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_outcome->value);
    }

private:
    QString m_libraryPath;
    Fn m_fn;
    std::shared_ptr<Outcome<Result>> m_outcome;
};

} // namespace native_worker_detail

// Runs one blocking native call of the library at `libraryPath` on a fresh thread of its own (see
// NativeWorkers) and lets the caller await its result on the caller's event loop. A throw on the
// worker is rethrown to the awaiting caller. Dedicated threads, not a pool: a 15 s transfer must
// never wait behind a sweep for a free pool thread.
template <typename Fn> auto runOnWorker(QString libraryPath, Fn fn) -> QCoro::Task<std::invoke_result_t<Fn>>
{
    // The awaitable is named before the co_await (CONTRIBUTING.md, coroutines).
    native_worker_detail::WorkerAwaitable<Fn> worker(std::move(libraryPath), std::move(fn));

    co_return co_await worker;
}
