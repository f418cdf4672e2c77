#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>

// The release feed's records. Every member that is read must have its JSON type when present:
// fromJson throws UpdateFeedFormatError otherwise, which makes the whole feed invalid.
class UpdateFeedFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct LatestVersion
{
    QString version;
    qint64 buildNumber = 0;
    QMap<QString, QString> releaseNotes;
    bool forceUpdate = false;
    QString url;
    QString releaseDate;

    static LatestVersion fromJson(const QJsonObject &json);
};

struct UpdateHistoryItem
{
    QString version;
    qint64 buildNumber = 0;
    QMap<QString, QString> notes;
    bool critical = false;

    static UpdateHistoryItem fromJson(const QJsonObject &json);
};

struct AppUpdateInfo
{
    LatestVersion latest;
    QList<UpdateHistoryItem> history;

    static AppUpdateInfo fromJson(const QJsonObject &json);
};

// The feed's download address comes from the network: only a well-formed http or https address
// with a host may ever be handed to the system's opener. Anything else yields nothing.
std::optional<QUrl> openableUpdateUrl(const QString &url);
