#pragma once

#include "core/identity/maker.h"

#include <QString>
#include <QStringList>

#include <optional>

// What kind of device it is; each kind has its own picture.
enum class DeviceKind {
    Router,
    ThisComputer,
    Computer,
    PhoneOrTablet,
    Printer,
    MediaPlayer,
    NetworkStorage,
    Other
};

// Where a device stands in the scanned network.
enum class DeviceRole { ThisComputer, Gateway, Other };

// What the network said about one device. Every text is cleaned (NameText); empty means not said.
struct DeviceFacts
{
    QString dnsName;          // reverse DNS through the system's resolver, without the final dot
    QString mdnsName;         // the host name announced over multicast DNS, without ".local"
    QString serviceName;      // the name a printer or a cast device gives itself over multicast DNS
    QStringList services;     // multicast DNS service types, "_ipp._tcp"
    QString netbiosName;      // NetBIOS machine name
    QString netbiosWorkgroup; // NetBIOS workgroup or domain
    bool netbiosAnswered = false;
    bool netbiosFileServer = false;
    QString upnpName;         // UPnP friendly name
    QString upnpManufacturer; // as the UPnP description says it
    QString model;            // UPnP model name, or the model a multicast DNS service gave
    QStringList upnpTypes;    // UPnP device types and SSDP search targets it answered with

    bool operator==(const DeviceFacts &other) const = default;
};

// Everything known about one device of the last scan.
struct DeviceIdentity
{
    QString ip;
    QString mac;
    DeviceRole role = DeviceRole::Other;
    Maker maker;
    DeviceFacts facts;
    QString ownerName; // the name its owner gave it; empty when none
    // What an earlier scan learned and stored, for a device whose facts are not at hand (one the
    // last scan did not see): its best name then, and its kind; empty and absent when not stored.
    QString learnedName;
    std::optional<DeviceKind> learnedKind;

    bool operator==(const DeviceIdentity &other) const = default;
};
