#pragma once

#include <QList>
#include <QString>

#include <functional>

// One address of one network interface, as the device scan looks at it.
struct InterfaceAddress
{
    QString ip;
    bool isIPv4 = false;
    bool isLoopback = false;
};

// The addresses of every interface, interface by interface, each in the platform's order.
using InterfaceAddressSource = std::function<QList<InterfaceAddress>()>;

// The platform's interface list (QNetworkInterface).
QList<InterfaceAddress> systemInterfaceAddresses();
