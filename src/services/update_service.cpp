#include "services/update_service.h"

#include "api/http_response.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

void log(const QString &line)
{
    qDebug().noquote() << line;
}

QList<qint64> versionParts(const QString &version)
{
    QList<qint64> parts;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok, 10);
        if (!ok || part.trimmed() != part)
            throw std::invalid_argument(QStringLiteral("invalid version \"%1\"").arg(version).toStdString());
        parts.append(value);
    }
    return parts;
}

} // namespace

UpdateService::UpdateService(QUrl feedUrl, QString runningVersion, std::chrono::milliseconds answerTimeout)
    : m_feedUrl(std::move(feedUrl)), m_runningVersion(std::move(runningVersion)),
      m_answerTimeout(answerTimeout)
{
}

QCoro::Task<std::optional<AppUpdateInfo>> UpdateService::checkForUpdates(bool automaticUpdates,
                                                                         bool forceCheck)
{
    if (!automaticUpdates && !forceCheck) {
        log(QStringLiteral("Update check disabled by user."));
        co_return std::nullopt;
    }

    QNetworkRequest request(m_feedUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Lanorix/1.0"));
    // A manager of its own per check: checks may overlap and share nothing.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // A server that takes the connection and never answers (or answers forever) must not hold the
    // check, and the button waiting on it, for good.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(m_answerTimeout);
    co_await reply.get();
    deadline.stop();

    if (timedOut) {
        log(QStringLiteral("Error checking for updates: no answer within %1 ms")
                .arg(m_answerTimeout.count()));
        co_return std::nullopt;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No answer at all: refused, unreachable, a certificate that does not verify.
        log(QStringLiteral("Error checking for updates: ") + reply->errorString());
        co_return std::nullopt;
    }
    if (status.toInt() != 200) {
        log(QStringLiteral("Failed to fetch update info: ") + QString::number(status.toInt()));
        co_return std::nullopt;
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.body = reply->readAll();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.text().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        log(QStringLiteral("Error checking for updates: ") + parseError.errorString());
        co_return std::nullopt;
    }
    if (!doc.isObject()) {
        log(QStringLiteral("Invalid JSON format: expected Map"));
        co_return std::nullopt;
    }

    try {
        AppUpdateInfo info = AppUpdateInfo::fromJson(doc.object());
        if (_isNewVersionAvailable(info.latest.version))
            co_return info;
    } catch (const std::exception &e) {
        log(QStringLiteral("Error parsing update info: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

bool UpdateService::_isNewVersionAvailable(const QString &version) const
{
    return _compareVersions(version, m_runningVersion) > 0;
}

int UpdateService::_compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionParts(a);
    const QList<qint64> right = versionParts(b);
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
