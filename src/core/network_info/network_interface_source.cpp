/*
 * Adapts QNetworkInterface to NetworkInterfaceSource. Interfaces not up and running are skipped,
 * loopback addresses are dropped, link-local ones are kept only on request, and interfaces with no
 * address left are omitted.
 */
#include "core/network_info/network_interface_source.h"

#include "core/platform/interface_addresses.h"

#include <QNetworkInterface>

namespace {

class QtInterfaceSource : public NetworkInterfaceSource
{
public:
    QList<NetworkInterfaceEntry> list(bool includeLinkLocal) override
    {
        QList<NetworkInterfaceEntry> result;
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
            if (!isInterfaceRunning(interface))
                continue;
            NetworkInterfaceEntry entry{interface.humanReadableName(), {}};
            for (const QNetworkAddressEntry &address : interface.addressEntries()) {
                QHostAddress ip = address.ip();
                if (ip.isLoopback() || (!includeLinkLocal && ip.isLinkLocal()))
                    continue;
                const bool linkLocal = ip.isLinkLocal();
                // Stripping the scope keeps IPv6 text free of a "%" suffix, as
                // NetworkAddressEntry::text expects; link-local status is read before this.
                ip.setScopeId(QString());
                entry.addresses.append(
                    {ip.toString(), ip.protocol() == QAbstractSocket::IPv6Protocol, false, linkLocal});
            }
            if (!entry.addresses.isEmpty())
                result.append(entry);
        }
        return result;
    }
};

} // namespace

std::unique_ptr<NetworkInterfaceSource> createPlatformInterfaceSource()
{
    return std::make_unique<QtInterfaceSource>();
}
