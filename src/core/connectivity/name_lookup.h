#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

#include <chrono>

// Asks the system resolver for a host name's address. The resolver blocks, possibly far longer than
// anyone should wait (a name server that drops queries holds it for its whole retry schedule), so each
// look-up runs on a thread of its own that nobody waits for: a hung resolver then costs one idle
// thread, never the UI, never the shared pool, never the exit.
namespace NameLookup {

// Starts one look-up and yields whether it gave an address; may throw when no thread can be made.
QFuture<bool> resolveOnWorker(const QString &host);

// Whether a look-up under way gave an address within `limit`; false when it did not, or not in time.
QCoro::Task<bool> answeredWithin(QFuture<bool> lookup, std::chrono::milliseconds limit);

// Whether the name gave an address within `limit`; false when it did not, or not in time.
QCoro::Task<bool> resolves(QString host, std::chrono::milliseconds limit);

} // namespace NameLookup
