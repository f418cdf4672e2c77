/*
 * Turns the values of a stored row map into typed record fields, checking each value's stored type
 * instead of converting it, and throws std::invalid_argument naming the key, the kind expected and
 * what was found. The optional readers treat a missing key and a null value alike, and idValue
 * goes the other way for ids.
 */
#include "core/database/models/model_fields.h"

#include <stdexcept>

namespace ModelFields {

namespace {

// Builds messages such as "date: expected text, found null" or "ping: expected a number, found
// QString".
[[noreturn]] void typeError(const QString &key, const char *expected, const QVariant &value)
{
    throw std::invalid_argument(
        QStringLiteral("%1: expected %2, found %3")
            .arg(key, QLatin1String(expected),
                 value.isNull() ? QStringLiteral("null") : QString::fromLatin1(value.metaType().name()))
            .toStdString());
}

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

} // namespace

QString text(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // Only a true string passes, so a number stored where text belongs throws instead of being
    // turned into its digits.
    if (value.isNull() || value.typeId() != QMetaType::QString)
        typeError(key, "text", value);
    return value.toString();
}

double number(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull() ||
        !(isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float))
        typeError(key, "a number", value);
    return value.toDouble();
}

std::optional<double> optionalNumber(const QVariantMap &map, const QString &key)
{
    if (map.value(key).isNull())
        return std::nullopt;
    return number(map, key);
}

std::optional<qint64> optionalId(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.isNull())
        return std::nullopt;
    if (!isInteger(value))
        typeError(key, "an integer", value);
    return value.toLongLong();
}

QVariant idValue(const std::optional<qint64> &id)
{
    // An absent id becomes a null value of type qint64, so the "id" key is still present but reads
    // as null.
    return id ? QVariant(*id) : QVariant(QMetaType::fromType<qint64>());
}

} // namespace ModelFields
