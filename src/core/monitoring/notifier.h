#pragma once

#include <QObject>
#include <QString>

// What an alert is about.
enum class AlertKind { NewDevices, GatewayChanged, DuplicateAddress, SlowSpeed, SpeedRecovered };

// One desktop notification.
struct Alert
{
    AlertKind kind = AlertKind::NewDevices;
    QString title;
    QString body;

    bool operator==(const Alert &other) const = default;
};

// The route of the screen that explains an alert: "devices" for what a scan found, "history" for the
// speed tests.
QString alertScreen(AlertKind kind);

// Where alerts go: the desktop's notification service, or the tray icon's message where there is
// none. Tests watch their own.
class Notifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the alert and returns at once; a failure is logged, never thrown.
    virtual void notify(const Alert &alert) = 0;

signals:
    // The person clicked an alert: the screen that explains it (alertScreen) should come forward.
    void activated(const QString &screen);
};
