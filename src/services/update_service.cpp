/*
 * Fetches the release feed once per check, with a deadline, and turns the answer into an
 * UpdateCheck. Every path that learns nothing because of a fault logs its reason and sets failure,
 * while a disabled check or a version not above the running one yields an empty result with no
 * failure. checkForUpdates is check with the failure dropped.
 */
#include "services/update_service.h"

#include "api/http_response.h"
#include "services/update_feed.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// Logs the reason and returns it as the failure, with no update.
UpdateCheck failed(const QString &line)
{
    log(line);
    return UpdateCheck{std::nullopt, line};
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
    const UpdateCheck result = co_await check(automaticUpdates, forceCheck);
    co_return result.update;
}

QCoro::Task<UpdateCheck> UpdateService::check(bool automaticUpdates, bool forceCheck)
{
    if (!automaticUpdates && !forceCheck) {
        log(QStringLiteral("Update check disabled by user."));
        const UpdateCheck nothing;
        co_return nothing;
    }

    QNetworkRequest request(m_feedUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Lanorix/1.0"));
    // A manager of its own per check: checks may overlap and share nothing.
    QNetworkAccessManager network;
    // Declared after the manager, so the reply is destroyed first when the coroutine ends.
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // A server that takes the connection and never answers (or answers forever) must not hold the
    // check, and the button waiting on it, for good.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The reply is the connection's context, so the lambda cannot run once the reply is gone;
    // abort finishes the reply, which resumes the wait below.
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(m_answerTimeout);
    co_await reply.get();
    deadline.stop();

    // Checked before the status: an aborted reply carries none and would otherwise read as a
    // generic connection error.
    if (timedOut)
        co_return failed(QStringLiteral("Error checking for updates: no answer within %1 ms")
                             .arg(m_answerTimeout.count()));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No answer at all: refused, unreachable, a certificate that does not verify.
        co_return failed(QStringLiteral("Error checking for updates: ") + reply->errorString());
    }
    if (status.toInt() != 200)
        co_return failed(QStringLiteral("Failed to fetch update info: ") + QString::number(status.toInt()));

    HttpResponse response;
    response.statusCode = status.toInt();
    // The content type travels with the body so the feed reader can decode it in the declared
    // character set.
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.body = reply->readAll();
    const UpdateFeed::Reading feed = UpdateFeed::read(response);
    if (!feed.info)
        co_return failed(feed.failure);
    try {
        // Only a strictly higher version counts; compareVersions throws on a non-decimal part of
        // either string.
        if (_isNewVersionAvailable(feed.info->latest.version)) {
            UpdateCheck found;
            found.update = *feed.info;
            co_return found;
        }
    } catch (const std::exception &e) {
        // A version that is not made of decimal numbers.
        co_return failed(QStringLiteral("Error parsing update info: ") + QString::fromUtf8(e.what()));
    }
    const UpdateCheck nothing;
    co_return nothing;
}

bool UpdateService::_isNewVersionAvailable(const QString &version) const
{
    return UpdateFeed::compareVersions(version, m_runningVersion) > 0;
}
