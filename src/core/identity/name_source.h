#pragma once

#include "core/identity/device_identity.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

// What a name source asks about: the devices of one scan of a /24 network.
struct LookupRequest
{
    QHostAddress localAddress;   // the PC's address on the scanned network
    QList<QHostAddress> targets; // the devices found, all inside the PC's /24
    // How long the source may take from start() to finished(); a source also ends when stopped.
    std::chrono::milliseconds window{1500};

    // The device at this address, when it is one of the targets.
    bool isTarget(const QHostAddress &address) const;
};

// One way of learning about devices (reverse DNS, multicast DNS, NetBIOS, SSDP/UPnP). It runs on the
// thread it lives on, event-driven, and never blocks it. It sends nothing outside the scanned /24
// and the multicast groups of its protocol (reverse DNS: the system's resolver), and nothing once
// stopped or finished.
class NameSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts asking; returns at once. Starting again first stops the run under way.
    virtual void start(const LookupRequest &request) = 0;
    // Ends the run under way: no signal follows until the next start().
    virtual void stop() = 0;

signals:
    // What the source learned about the device at `ip`: only the fields it knows are set.
    void factsFound(const QString &ip, const DeviceFacts &facts);
    // The run has ended (its window is over, or everything has answered).
    void finished();
};
