/*
 * Adapts QNetworkInformation to ConnectionFacts. The backend is loaded at most once per process,
 * and each NetworkInformationFacts keeps whether that worked; without it every fact is unknown and
 * no signal is connected. Known reachability changes are forwarded as internetChanged.
 * FixedConnectionFacts just returns the values it was given, and setHasInternet emits the same
 * signal.
 */
#include "core/dashboard/connection_facts.h"

#include <QNetworkInformation>

namespace {

// Loads the platform's backend once for the whole process; false when none is available.
bool loadBackend()
{
    // The static is initialised once per process; an instance already loaded elsewhere is reused,
    // and only without one is a backend loaded by the Reachability feature.
    static const bool loaded =
        QNetworkInformation::instance() != nullptr ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    // A true from the loader is not enough on its own: an instance must exist now, because every
    // caller dereferences it.
    return loaded && QNetworkInformation::instance() != nullptr;
}

} // namespace

NetworkInformationFacts::NetworkInformationFacts(QObject *parent)
    : ConnectionFacts(parent), m_loaded(loadBackend())
{
    if (!m_loaded)
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                // Unknown is dropped rather than sent as offline, so listeners keep their last
                // value; Local and Site reachability send false.
                if (reachability != QNetworkInformation::Reachability::Unknown)
                    emit internetChanged(reachability == QNetworkInformation::Reachability::Online);
            });
}

std::optional<bool> NetworkInformationFacts::isWifi() const
{
    // The short-circuit keeps instance() from being dereferenced when no backend loaded.
    if (!m_loaded ||
        !QNetworkInformation::instance()->supports(QNetworkInformation::Feature::TransportMedium))
        return std::nullopt;
    const QNetworkInformation::TransportMedium medium = QNetworkInformation::instance()->transportMedium();
    if (medium == QNetworkInformation::TransportMedium::Unknown)
        return std::nullopt;
    // Any other known medium, such as Ethernet or cellular, gives false.
    return medium == QNetworkInformation::TransportMedium::WiFi;
}

std::optional<bool> NetworkInformationFacts::hasInternet() const
{
    if (!m_loaded)
        return std::nullopt;
    const QNetworkInformation::Reachability reachability = QNetworkInformation::instance()->reachability();
    if (reachability == QNetworkInformation::Reachability::Unknown)
        return std::nullopt;
    return reachability == QNetworkInformation::Reachability::Online;
}

FixedConnectionFacts::FixedConnectionFacts(std::optional<bool> wifi, std::optional<bool> internet,
                                           QObject *parent)
    : ConnectionFacts(parent), m_wifi(wifi), m_internet(internet)
{
}

void FixedConnectionFacts::setHasInternet(bool hasInternet)
{
    // Stored before emitting, so a slot that calls hasInternet sees the new value.
    m_internet = hasInternet;
    emit internetChanged(hasInternet);
}
