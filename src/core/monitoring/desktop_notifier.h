#pragma once

#include "core/monitoring/notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QPointer>

// Alerts through the desktop's notification service (org.freedesktop.Notifications on the session
// bus), each with a default action that brings the program forward. Where the service is missing or
// a call fails, the failure is logged and the alert goes to the fallback, when there is one.
class DesktopNotifier : public Notifier
{
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Where alerts go that the service cannot take (not owned; cleared when it is destroyed).
    void setFallback(Notifier *fallback);
    void notify(const Alert &alert) override;

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void fallBack(const Alert &alert, const QString &why);

    QDBusConnection m_bus;
    QPointer<Notifier> m_fallback;
    QHash<uint, AlertKind> m_shown; // notifications still on screen, by the service's id
};
