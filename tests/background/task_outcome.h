#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// What a task ended with: its value or its exception. QCoro::waitFor never returns when the awaited
// task throws, so tests wait for this wrapper instead.
template<typename T>
struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

template<typename T>
TaskOutcome<T> waitForOutcome(QCoro::Task<T> task)
{
    return QCoro::waitFor(captureOutcome(std::move(task)));
}
