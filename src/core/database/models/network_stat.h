#pragma once

#include "core/latency/latency_statistics.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One finished speed test as stored in `network_stats`. Speeds in megabits per second, ping in ms.
struct NetworkStat
{
    std::optional<qint64> id; // absent until stored
    QString date;
    double downloadSpeed = 0.0;
    double uploadSpeed = 0.0;
    double ping = 0.0;
    double availabilityPercent = 0.0;
    double totalTrafficMb = 0.0;
    QString createdAt;
    // Idle latency, jitter, latency under load and the grade; absent for a test stored before they
    // were measured.
    std::optional<LatencyReport> latency;

    // The eight columns as keys; "id" is present and null when the record has no id. The latency
    // columns follow only when the record has latency figures.
    QVariantMap toMap() const;
    // Throws std::invalid_argument when a value has the wrong type (text where a number belongs, a
    // missing date). A null or missing ping (rows written before the column existed) reads as 0.0;
    // null latency columns read as absent figures, never as 0.
    static NetworkStat fromMap(const QVariantMap &map);

    // The latency columns with their SQL types, in table order.
    static const QList<std::pair<QString, QString>> &latencyColumns();
    // Every stored column with its SQL type, in table order: the eight above, then the latency ones.
    // Exports that hold every stored field walk this list.
    static const QList<std::pair<QString, QString>> &columns();
};
