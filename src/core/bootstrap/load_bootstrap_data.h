#pragma once

#include "core/bootstrap/bootstrap_data.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class SecureStorage;

// What start-up may be given instead of the real thing (tests use it; the program passes nothing).
struct BootstrapEnvironment
{
    // The per-user credential store; empty = the operating system's.
    std::function<std::unique_ptr<SecureStorage>()> credentialStore;
    // The local back-end's device list; empty = the build setting.
    QUrl backendEndpoint;
    // The host name the connectivity check resolves; empty = the build setting.
    QString connectivityProbeHost;
    // The release feed the update checks ask; empty = the build setting.
    QUrl releaseFeed;
    // Called with the step number (1-12) once that step's object exists and before the step waits
    // on it, with the controllers built so far. A test throws here to make the step fail.
    std::function<void(int step, const BootstrapData &built)> checkpoint;
};

// Builds, strictly one after another: the encryption helper, the preferences, the back-end client,
// the database and its three stores, then the settings, devices, home and connectivity
// controllers; asks the back-end for its devices and starts the connectivity checks. On a failure
// the controllers built so far are disposed (connectivity, devices, home, settings) and the
// failure is passed on. The database, once open, stays open: a retry reuses it.
QCoro::Task<BootstrapData> loadBootstrapData(BootstrapEnvironment environment = {});
