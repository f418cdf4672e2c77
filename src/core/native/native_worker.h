#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <thread>
#include <type_traits>
#include <utility>

// Runs one blocking native call on a fresh thread of its own and lets the caller await its result
// on the caller's event loop. A throw on the worker is rethrown to the awaiting caller. Dedicated
// threads, not a pool: a 15 s transfer must never wait behind a sweep for a free pool thread.
template<typename Fn>
auto runOnWorker(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn>>
{
    using Result = std::invoke_result_t<Fn>;
    QPromise<Result> promise;
    QFuture<Result> future = promise.future();
    promise.start();
    std::thread([promise = std::move(promise), fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                fn();
            else
                promise.addResult(fn());
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
    }).detach();
    co_return co_await future;
}
