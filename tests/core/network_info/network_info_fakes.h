/*
 * Test doubles for the Wi-Fi component, the interface enumerator and the command runner, each
 * answering from public fields that a test fills before collecting. FakeWifiInfo and
 * FakeInterfaceSource throw when fail is set, and FakeWifiInfo can hold each answer back so a
 * caller can act mid-query. FakeCommandRunner appends every requested command key to calls.
 */
#pragma once

#include "core/network_info/network_data.h"
#include "core/network_info/network_interface_source.h"
#include "core/platform/command_runner.h"
#include "core/platform/wifi_info.h"

#include <QCoroTimer>
#include <QHash>
#include <QStringList>

#include <chrono>
#include <stdexcept>

// A Wi-Fi component that answers from a record, optionally after a short wait per query, or fails.
class FakeWifiInfo : public WifiInfo
{
public:
    // Each query returns the matching field of this record, so an unset field answers as no value.
    NetworkData values;
    bool fail = false;
    std::chrono::milliseconds delay{0};

    QCoro::Task<std::optional<QString>> wifiIP() override { return answer(values.ipAddress); }
    QCoro::Task<std::optional<QString>> wifiGatewayIP() override { return answer(values.gatewayAddress); }
    QCoro::Task<std::optional<QString>> wifiBSSID() override { return answer(values.bssid); }
    QCoro::Task<std::optional<QString>> wifiBroadcast() override { return answer(values.broadcastAddress); }
    QCoro::Task<std::optional<QString>> wifiIPv6() override { return answer(values.ipv6Address); }
    QCoro::Task<std::optional<QString>> wifiName() override { return answer(values.wifiName); }
    QCoro::Task<std::optional<QString>> wifiSubmask() override { return answer(values.subnetMask); }

private:
    // value is taken by copy, so it lives in the coroutine frame across the sleep; the wait comes
    // before the failure check, so a failing query is delayed too.
    QCoro::Task<std::optional<QString>> answer(std::optional<QString> value)
    {
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        // Controller tests look for the LOCATION_SERVICE_DISABLED text at the start of this
        // message.
        if (fail)
            throw std::runtime_error("LOCATION_SERVICE_DISABLED: location is off");
        co_return value;
    }
};

class FakeInterfaceSource : public NetworkInterfaceSource
{
public:
    QList<NetworkInterfaceEntry> interfaces;
    bool fail = false;

    // Works on copies of the stored entries, so repeated calls see the same list. Loopback
    // addresses always go and link-local ones go unless includeLinkLocal; an interface left empty
    // is omitted, e.g. one holding only fe80::1 appears only for list(true).
    QList<NetworkInterfaceEntry> list(bool includeLinkLocal) override
    {
        if (fail)
            throw std::runtime_error("boom");
        QList<NetworkInterfaceEntry> result;
        for (NetworkInterfaceEntry entry : interfaces) {
            entry.addresses.removeIf([&](const NetworkAddressEntry &a) {
                return a.loopback || (a.linkLocal && !includeLinkLocal);
            });
            if (!entry.addresses.isEmpty())
                result.append(entry);
        }
        return result;
    }
};

// Answers each known command line with a recorded result; an unknown program cannot be started.
class FakeCommandRunner : public CommandRunner
{
public:
    QHash<QString, CommandResult> results;
    QStringList calls;

    // For program arp and arguments {-a} the key is arp|-a; add expects its commandLine already in
    // this form.
    static QString key(const QString &program, const QStringList &arguments)
    {
        return (QStringList{program} + arguments).join(QLatin1Char('|'));
    }
    void add(const QString &commandLine, int exitCode, const QString &output)
    {
        results.insert(commandLine, CommandResult{exitCode, output});
    }

    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override
    {
        const QString k = key(program, arguments);
        // The call is recorded before the lookup, so commands with no answer still show up in
        // calls.
        calls.append(k);
        co_return results.value(k, CommandResult{});
    }
};
