#pragma once

#include <QList>
#include <QString>

#include <functional>

class QNetworkInterface;

// One address of one network interface, as the device scan looks at it.
struct InterfaceAddress
{
    QString ip;
    bool isIPv4 = false;
    bool isLoopback = false;
};

// The addresses of every interface, interface by interface, each in the platform's order.
using InterfaceAddressSource = std::function<QList<InterfaceAddress>()>;

// Whether an interface is up and has a carrier. The addresses of one that is not (a container bridge
// without containers, an unplugged cable) are not a network the PC is on.
bool isInterfaceRunning(const QNetworkInterface &interface);

// The platform's interface list (QNetworkInterface), running interfaces only.
QList<InterfaceAddress> systemInterfaceAddresses();
