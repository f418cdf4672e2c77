#pragma once

#include <QList>
#include <QString>

#include <memory>

struct NetworkAddressEntry
{
    QString text; // without an IPv6 scope
    bool ipv6 = false;
    bool loopback = false;
    bool linkLocal = false;
};

struct NetworkInterfaceEntry
{
    QString name;
    QList<NetworkAddressEntry> addresses;
};

// The PC's network interfaces with their addresses, in the platform's order. Interfaces that are
// down or have no carrier are left out (isInterfaceRunning); so are loopback addresses always,
// link-local ones unless asked for, and interfaces left without addresses.
// May throw a std::exception when the platform cannot list them.
class NetworkInterfaceSource
{
public:
    virtual ~NetworkInterfaceSource() = default;
    virtual QList<NetworkInterfaceEntry> list(bool includeLinkLocal) = 0;
};

std::unique_ptr<NetworkInterfaceSource> createPlatformInterfaceSource();
