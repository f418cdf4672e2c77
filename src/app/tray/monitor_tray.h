#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class NetworkMonitor;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class TrayMessageNotifier;

// The program in the system tray while checks are scheduled: closing the window then hides it there,
// and the icon's menu offers Open, Scan now, Test now and Quit. Where the desktop has no tray the
// window stays an ordinary one and says so once (noTrayNotice). Alerts that the desktop's notification
// service cannot show become the tray icon's messages; a click on an alert brings the window forward
// on the screen that explains it.
class MonitorTray : public QObject
{
    Q_OBJECT

public:
    // `openScreen` shows a route of the shell. `trayAvailable`: whether the desktop has a tray
    // (QSystemTrayIcon::isSystemTrayAvailable(), which tests replace).
    MonitorTray(NetworkMonitor &monitor, QWidget *window,
                std::function<void(const QString &route)> openScreen, bool trayAvailable,
                QObject *parent = nullptr);
    ~MonitorTray() override;

    // The menu's texts in the language now in use.
    void retranslate();
    // Shows the window, raised and active, on `route`.
    void bringForward(const QString &route = {});

signals:
    // Checks are scheduled but there is no tray: closing the window ends them. Emitted once, from the
    // event loop, so that a listener connected after the constructor hears it too.
    void noTrayNotice();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    NetworkMonitor &m_monitor;
    QPointer<QWidget> m_window;
    std::function<void(const QString &)> m_openScreen;
    bool m_trayAvailable;
    bool m_noticeGiven = false;
    QSystemTrayIcon *m_icon = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_open = nullptr;
    QAction *m_scan = nullptr;
    QAction *m_test = nullptr;
    QAction *m_quit = nullptr;
    std::unique_ptr<TrayMessageNotifier> m_messages;
};
