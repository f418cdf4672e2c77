#pragma once

#include "core/bootstrap/load_bootstrap_data.h"
#include "memory_secure_storage.h"

#include <QUrl>

// Every start-up in the tests: an in-memory credential store, a back-end port nobody listens on,
// a probe name the machine resolves by itself, and a release feed on a port nobody listens on.
inline BootstrapEnvironment testBootstrapEnvironment()
{
    BootstrapEnvironment env;
    env.credentialStore = [] { return std::make_unique<MemorySecureStorage>(); };
    env.backendEndpoint = QUrl(QStringLiteral("http://127.0.0.1:9/devices"));
    env.connectivityProbeHost = QStringLiteral("localhost");
    env.releaseFeed = QUrl(QStringLiteral("http://127.0.0.1:9/releases.json"));
    return env;
}
