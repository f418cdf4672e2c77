#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

// Waits for a task in a nested event loop and hands back its result or rethrows its failure
// (QCoro::waitFor alone never returns when the task fails).
template<typename T>
T runTask(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    auto guarded = [](QCoro::Task<T> inner, std::exception_ptr &caught) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(inner);
        } catch (...) {
            caught = std::current_exception();
            co_return std::nullopt;
        }
    };
    std::optional<T> result = QCoro::waitFor(guarded(std::move(task), failure));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task)
{
    std::exception_ptr failure;
    auto guarded = [](QCoro::Task<void> inner, std::exception_ptr &caught) -> QCoro::Task<bool> {
        try {
            co_await std::move(inner);
        } catch (...) {
            caught = std::current_exception();
        }
        co_return true;
    };
    QCoro::waitFor(guarded(std::move(task), failure));
    if (failure)
        std::rethrow_exception(failure);
}
