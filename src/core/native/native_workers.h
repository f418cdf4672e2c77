#pragma once

#include <QString>

#include <chrono>
#include <functional>

// Every thread that runs a native call, so the program can end them before it exits: a worker still
// inside the library while static objects are destroyed would crash the process or hold it open.
// Thread-safe.
namespace NativeWorkers {

// Runs `work` on a new thread of its own that uses the library at `libraryPath`, counted until
// `work` returns. `work` must not throw.
void start(const QString &libraryPath, std::function<void()> work);

// Asks every library in use to stop its running probes, then waits until every worker has
// returned, at most `limit`. True when none is left running.
bool stopAll(std::chrono::milliseconds limit);

// Workers running now.
int running();

} // namespace NativeWorkers
