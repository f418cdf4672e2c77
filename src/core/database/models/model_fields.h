#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Typed reads of stored maps shared by the records; a value of the wrong type throws std::invalid_argument.
namespace ModelFields {

QString text(const QVariantMap &map, const QString &key);
double number(const QVariantMap &map, const QString &key);
// A missing or null value is absent; anything else must be a number.
std::optional<double> optionalNumber(const QVariantMap &map, const QString &key);
std::optional<qint64> optionalId(const QVariantMap &map, const QString &key = QStringLiteral("id"));
QVariant idValue(const std::optional<qint64> &id);

} // namespace ModelFields
