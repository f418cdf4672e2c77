/*
 * Turns a fetched feed body into an update record or a failure text, and orders dotted version
 * strings; read catches every parse exception, while compareVersions lets its
 * std::invalid_argument reach the caller.
 */
#include "services/update_feed.h"

#include <QJsonDocument>
#include <QList>
#include <QStringList>

#include <exception>
#include <stdexcept>

namespace UpdateFeed {

namespace {

QList<qint64> versionParts(const QString &version)
{
    QList<qint64> parts;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok, 10);
        // toLongLong accepts surrounding spaces, so the trimmed check is what rejects " 2"; an
        // empty part, as in "1..2", fails the parse.
        if (!ok || part.trimmed() != part)
            throw std::invalid_argument(QStringLiteral("invalid version \"%1\"").arg(version).toStdString());
        parts.append(value);
    }
    return parts;
}

} // namespace

Reading read(const HttpResponse &response)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.text().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("Error checking for updates: ") + parseError.errorString()};
    if (!doc.isObject())
        return {std::nullopt, QStringLiteral("Invalid JSON format: expected Map")};
    try {
        // Exceptions thrown by fromJson become the failure text.
        return {AppUpdateInfo::fromJson(doc.object()), QString()};
    } catch (const std::exception &e) {
        return {std::nullopt, QStringLiteral("Error parsing update info: ") + QString::fromUtf8(e.what())};
    }
}

int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionParts(a);
    const QList<qint64> right = versionParts(b);
    // Missing positions count as 0, so "1.2" equals "1.2.0"; a fourth part is still validated but
    // never compared.
    for (int i = 0; i < 3; ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x > y)
            return 1;
        if (x < y)
            return -1;
    }
    return 0;
}

} // namespace UpdateFeed
