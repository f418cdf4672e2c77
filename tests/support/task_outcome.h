#pragma once

#include "await_task.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// What a task ended with: its value or its exception, for tests whose cases expect either.
template <typename T> struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T> TaskOutcome<T> waitForOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value = awaitTask(std::move(task));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}
