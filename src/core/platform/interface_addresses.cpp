/*
 * Lists the addresses of interfaces that are up and running, in platform order. Loopback is marked
 * when either the interface flag or the address itself says so. isInterfaceRunning is the filter
 * that QtInterfaceSource uses too.
 */
#include "core/platform/interface_addresses.h"

#include <QNetworkInterface>

bool isInterfaceRunning(const QNetworkInterface &interface)
{
    const QNetworkInterface::InterfaceFlags flags = interface.flags();
    // Both flags are required, so an interface that is up but has no carrier is excluded.
    return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
}

QList<InterfaceAddress> systemInterfaceAddresses()
{
    QList<InterfaceAddress> addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!isInterfaceRunning(interface))
            continue;
        const bool loopbackInterface = interface.flags().testFlag(QNetworkInterface::IsLoopBack);
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress ip = entry.ip();
            // IPv6 and link-local addresses are kept and only isIPv4 tells them apart; unlike
            // QtInterfaceSource, the scope is not stripped here.
            addresses.append(InterfaceAddress{ip.toString(), ip.protocol() == QAbstractSocket::IPv4Protocol,
                                              loopbackInterface || ip.isLoopback()});
        }
    }
    return addresses;
}
