#pragma once

#include <QString>

class QObject;

#include <chrono>
#include <functional>

// Every thread that runs a native call, so the program can end them before it exits: a worker still
// inside the library while static objects are destroyed would crash the process or hold it open.
// Thread-safe.
namespace NativeWorkers {

// Runs `work` on a new thread of its own that uses the library at `libraryPath`, counted until
// `work` returns. `work` must not throw.
void start(const QString &libraryPath, std::function<void()> work);

// Posts `message` to run on `receiver`'s thread, unless the program is closing: once stopAll() has
// returned, nothing from a worker reaches the event loop of a program that is being taken down.
// Any thread.
void post(QObject *receiver, std::function<void()> message);

// The parent for objects that receive workers' messages on the calling thread: the application
// when called on its thread (so they are freed with it), otherwise none.
QObject *messageParent();

// Asks every library in use to stop its running probes, then waits until every worker has
// returned, at most `limit`. From then on workers post nothing. True when none is left running.
bool stopAll(std::chrono::milliseconds limit);

// True once stopAll() has been called: a worker that loops over many calls ends at its next turn.
bool stopRequested();

// Workers running now.
int running();

} // namespace NativeWorkers
