#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

// Waits for a change of a setting. When it cannot be saved (no credential store, say), an alert
// on the screen of `context` says so with the reason; nothing is kept in the clear instead.
QCoro::Task<> saveSetting(QPointer<QWidget> context, QCoro::Task<> change);
