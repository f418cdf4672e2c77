#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One finished subnet scan: the answering IPv4 addresses joined by "," in the order found.
struct ScanHistory
{
    std::optional<qint64> id;
    QString date;
    QString ips;

    QVariantMap toMap() const;
    // Throws std::invalid_argument when date or ips is not text.
    static ScanHistory fromMap(const QVariantMap &map);

    int deviceCount() const;
};
