/*
 * Parses the release feed's JSON into LatestVersion, its history items and AppUpdateInfo through
 * strict member readers. A missing or null member takes its default. A member that is present with
 * the wrong JSON type throws UpdateFeedFormatError naming that member, which stops the whole
 * parse. openableUpdateUrl separately screens the feed's download address.
 */
#include "core/models/app_update_info.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A member that is missing or null takes its default.
bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// The message names the member path and the expected type, e.g. "build_number" must be an integer.
[[noreturn]] void wrongType(const QString &member, const char *expected)
{
    throw UpdateFeedFormatError(
        QStringLiteral("\"%1\" must be %2").arg(member, QLatin1String(expected)).toStdString());
}

QString stringMember(const QJsonObject &json, const QString &member)
{
    const QJsonValue value = json.value(member);
    if (absent(value))
        return QString();
    if (!value.isString())
        wrongType(member, "a string");
    return value.toString();
}

qint64 integerMember(const QJsonObject &json, const QString &member)
{
    const QJsonValue value = json.value(member);
    if (absent(value))
        return 0;
    // JSON has one number type: an integer is a number without a fractional part.
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
        wrongType(member, "an integer");
    return static_cast<qint64>(number);
}

bool boolMember(const QJsonObject &json, const QString &member)
{
    const QJsonValue value = json.value(member);
    if (absent(value))
        return false;
    if (!value.isBool())
        wrongType(member, "a boolean");
    return value.toBool();
}

QJsonObject objectMember(const QJsonObject &json, const QString &member)
{
    const QJsonValue value = json.value(member);
    if (absent(value))
        return QJsonObject();
    if (!value.isObject())
        wrongType(member, "an object");
    return value.toObject();
}

QMap<QString, QString> stringMapMember(const QJsonObject &json, const QString &member)
{
    QMap<QString, QString> map;
    // An absent object gives an empty map. Each value must be a string, and a bad one is reported
    // as member.key.
    const QJsonObject object = objectMember(json, member);
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            wrongType(member + QLatin1Char('.') + it.key(), "a string");
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

} // namespace

LatestVersion LatestVersion::fromJson(const QJsonObject &json)
{
    LatestVersion latest;
    latest.version = stringMember(json, QStringLiteral("version"));
    latest.buildNumber = integerMember(json, QStringLiteral("build_number"));
    latest.releaseNotes = stringMapMember(json, QStringLiteral("release_notes"));
    latest.forceUpdate = boolMember(json, QStringLiteral("force_update"));
    latest.url = stringMember(json, QStringLiteral("url"));
    latest.releaseDate = stringMember(json, QStringLiteral("release_date"));
    return latest;
}

UpdateHistoryItem UpdateHistoryItem::fromJson(const QJsonObject &json)
{
    UpdateHistoryItem item;
    item.version = stringMember(json, QStringLiteral("version"));
    item.buildNumber = integerMember(json, QStringLiteral("build_number"));
    item.notes = stringMapMember(json, QStringLiteral("notes"));
    item.critical = boolMember(json, QStringLiteral("critical"));
    return item;
}

AppUpdateInfo AppUpdateInfo::fromJson(const QJsonObject &json)
{
    AppUpdateInfo info;
    // A missing "latest" parses as an empty object, so every field takes its default.
    info.latest = LatestVersion::fromJson(objectMember(json, QStringLiteral("latest")));
    const QJsonValue history = json.value(QStringLiteral("history"));
    // A feed without history is valid and leaves the list empty.
    if (absent(history))
        return info;
    if (!history.isArray())
        wrongType(QStringLiteral("history"), "an array");
    // Items keep the feed's order. The first bad entry throws, and nothing is returned.
    for (const QJsonValue &entry : history.toArray()) {
        if (!entry.isObject())
            wrongType(QStringLiteral("history[]"), "an object");
        info.history.append(UpdateHistoryItem::fromJson(entry.toObject()));
    }
    return info;
}

std::optional<QUrl> openableUpdateUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty())
        return std::nullopt;
    // The scheme is lower-cased so the comparison ignores case.
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return parsed;
}
