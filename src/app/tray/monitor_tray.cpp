/*
 * Keeps the program reachable from the system tray while checks are scheduled, and shows alerts
 * that the desktop service cannot show as tray messages. The constructor builds the icon's menu.
 * It wires icon clicks and both notifiers' activated signals to bringForward, and installs a
 * filter on the window. update runs on every settings change to show or hide the icon. The filter
 * swallows close events while the icon is visible and checks are scheduled. Without a tray, update
 * only queues the one-time noTrayNotice signal.
 */
#include "monitor_tray.h"

#include "core/i18n/i18n.h"
#include "core/monitoring/desktop_notifier.h"
#include "core/monitoring/monitor_settings.h"
#include "core/monitoring/network_monitor.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

// Alerts as the tray icon's messages, for desktops without a notification service.
class TrayMessageNotifier : public Notifier
{
public:
    TrayMessageNotifier(QSystemTrayIcon *icon, bool trayAvailable)
        : m_icon(icon), m_trayAvailable(trayAvailable)
    {
        // A click on the message passes on the screen of the last alert shown, so the window opens
        // where that alert is explained.
        connect(m_icon, &QSystemTrayIcon::messageClicked, this, [this] { emit activated(m_lastScreen); });
    }

    void notify(const Alert &alert) override
    {
        // Without a tray there is nowhere to show the message, so the alert is only written to
        // debug output and dropped.
        if (!m_trayAvailable) {
            qDebug().noquote() << QStringLiteral(
                                      "Notification error: no notification service and no tray: ") +
                                      alert.title;
            return;
        }
        // The screen is stored here because the click signal carries no alert of its own; before
        // any alert it stays "devices".
        m_lastScreen = alertScreen(alert.kind);
        // A message needs the icon in the tray.
        m_icon->show();
        // The last argument is the display time in milliseconds, so the message asks to stay 15
        // seconds.
        m_icon->showMessage(alert.title, alert.body, QSystemTrayIcon::Information, 15000);
    }

private:
    QSystemTrayIcon *m_icon;
    bool m_trayAvailable;
    QString m_lastScreen = QStringLiteral("devices");
};

MonitorTray::MonitorTray(NetworkMonitor &monitor, QWidget *window,
                         std::function<void(const QString &)> openScreen, bool trayAvailable, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_window(window), m_openScreen(std::move(openScreen)),
      m_trayAvailable(trayAvailable),
      m_icon(new QSystemTrayIcon(QIcon(QStringLiteral(":/assets/icon/icon.png")), this)),
      m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    // Texts start empty and are filled by retranslate below, so every language change goes through
    // one place.
    m_open = m_menu->addAction(QString(), this, [this] { bringForward(); });
    m_scan = m_menu->addAction(QString(), this, [this] { m_monitor.scanNow(); });
    m_test = m_menu->addAction(QString(), this, [this] { m_monitor.testNow(); });
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString(), this, [] { QCoreApplication::quit(); });
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            bringForward();
    });
    retranslate();

    // Built after the icon, whose pointer it keeps. It becomes the fallback only when the
    // monitor's notifier is a DesktopNotifier.
    m_messages = std::make_unique<TrayMessageNotifier>(m_icon, m_trayAvailable);
    connect(m_messages.get(), &Notifier::activated, this, &MonitorTray::bringForward);
    connect(&m_monitor.notifier(), &Notifier::activated, this, &MonitorTray::bringForward);
    if (auto *desktop = qobject_cast<DesktopNotifier *>(&m_monitor.notifier()))
        desktop->setFallback(m_messages.get());

    connect(&m_monitor.settings(), &MonitorSettingsController::changed, this, &MonitorTray::update);
    // The window may be null; tray and menu then work without any close handling.
    if (m_window)
        m_window->installEventFilter(this);
    update();
}

MonitorTray::~MonitorTray()
{
    // The QPointer is null if the window was destroyed first, so no filter is removed from a dead
    // object.
    if (m_window)
        m_window->removeEventFilter(this);
}

void MonitorTray::retranslate()
{
    m_open->setText(I18n::t(QStringLiteral("trayOpen")));
    m_scan->setText(I18n::t(QStringLiteral("trayScanNow")));
    m_test->setText(I18n::t(QStringLiteral("trayTestNow")));
    m_quit->setText(I18n::t(QStringLiteral("trayQuit")));
    m_icon->setToolTip(QStringLiteral("Lanorix"));
}

void MonitorTray::update()
{
    const bool scheduled = m_monitor.settings().settings().checksScheduled();
    if (!m_trayAvailable) {
        if (scheduled && !m_noticeGiven) {
            m_noticeGiven = true;
            // Queued: the first look comes from the constructor, before anyone can listen.
            QMetaObject::invokeMethod(this, &MonitorTray::noTrayNotice, Qt::QueuedConnection);
        }
        return;
    }
    // The icon is in the tray only while checks are scheduled, which also decides whether closing
    // hides the window.
    m_icon->setVisible(scheduled);
    // A hidden window with nothing scheduled any more comes back: nothing else would show it.
    if (!scheduled && m_window && !m_window->isVisible())
        bringForward();
}

void MonitorTray::bringForward(const QString &route)
{
    if (!m_window)
        return;
    if (!route.isEmpty() && m_openScreen)
        m_openScreen(route);
    m_window->show();
    // show() alone does not restore a minimized window, hence the extra showNormal.
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

bool MonitorTray::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window while checks are scheduled keeps the program running in the tray.
    if (watched == m_window && event->type() == QEvent::Close && m_icon->isVisible() &&
        m_monitor.settings().settings().checksScheduled()) {
        // Returning true stops the close from reaching the window, which is hidden instead and
        // stays alive for bringForward.
        event->ignore();
        m_window->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
