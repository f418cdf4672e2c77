/*
 * Sends alerts as Notify calls to the freedesktop notification service and follows its
 * ActionInvoked and NotificationClosed signals. Each successful call's returned id is kept with
 * the alert's kind until that notification closes. A click on it is then mapped to a screen
 * through alertScreen and emitted as activated. Failures are logged and handed to the fallback
 * notifier.
 */
#include "core/monitoring/desktop_notifier.h"

#include "core/i18n/i18n.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QVariantMap>

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent)
    : Notifier(parent), m_bus(std::move(bus))
{
    // Without a bus no signals are followed, and notify goes straight to the fallback.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::setFallback(Notifier *fallback)
{
    m_fallback = fallback;
}

void DesktopNotifier::notify(const Alert &alert)
{
    if (!m_bus.isConnected()) {
        fallBack(alert, QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // A gateway that changed may be someone taking its place: it stays until the person sees it.
    const uchar urgency =
        alert.kind == AlertKind::GatewayChanged || alert.kind == AlertKind::DuplicateAddress ? 2 : 1;
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("lanorix")},
                            {QStringLiteral("urgency"), QVariant::fromValue(urgency)}};
    // "default" is the click on the notification itself; its label is what readers announce.
    const QStringList actions{QStringLiteral("default"), I18n::t(QStringLiteral("alertOpen"))};
    // The arguments follow the order Notify takes: app name, 0 to open a new notification rather
    // than replace one, icon, summary, body, actions, hints, and -1 for the server's default
    // timeout.
    call << QStringLiteral("Lanorix") << uint(0) << QStringLiteral("lanorix") << alert.title << alert.body
         << actions << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The alert is captured by value so the fallback still has it when the reply arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, alert] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            fallBack(alert, reply.error().name() + QStringLiteral(": ") + reply.error().message());
            return;
        }
        m_shown.insert(reply.value(), alert.kind);
    });
}

void DesktopNotifier::fallBack(const Alert &alert, const QString &why)
{
    qDebug().noquote() << QStringLiteral("Notification error: ") + why;
    if (m_fallback)
        m_fallback->notify(alert);
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    const auto shown = m_shown.constFind(id);
    // Ids of other programs' notifications, and actions other than the default, are ignored.
    if (shown == m_shown.cend() || action != QLatin1String("default"))
        return;
    emit activated(alertScreen(*shown));
}

void DesktopNotifier::onClosed(uint id, uint reason)
{
    Q_UNUSED(reason)
    m_shown.remove(id);
}
