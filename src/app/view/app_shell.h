#pragma once

#include "core/bootstrap/bootstrap_data.h"
#include "shell_view.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class BasePage;
class Launcher;
class QHBoxLayout;
class Sidebar;
class SidebarDrawer;

// The main window's content: the sidebar (or, below 900 px, a drawer) beside the one view shown.
// Views are built anew on every visit. A back request (mouse back button, Alt+Left) goes home,
// or on "home" asks whether to leave.
class AppShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;

    explicit AppShell(const BootstrapData &data, QWidget *parent = nullptr);
    AppShell(const BootstrapData &data, QList<AppRoute> routes, QWidget *parent = nullptr);
    ~AppShell() override;

    QString currentRoute() const { return _currentRoute; }
    BasePage *currentPage() const { return m_page; }
    Sidebar *sidebar() const { return m_sidebar; }
    SidebarDrawer *drawer() const { return m_drawer; }
    bool isWide() const { return m_wide; }

    void _handleViewChange(const QString &key);
    void handleBackRequest();
    // Builds the shown view again, e.g. after the language or the theme changed.
    void refresh();
    // What a confirmed exit does (tests replace it).
    void setExitHandler(std::function<void()> handler) { m_exit = std::move(handler); }
    // What views open addresses and files with (tests replace it); the desktop's by default.
    void setLauncher(std::shared_ptr<Launcher> launcher);
    Launcher &launcher() const { return *m_launcher; }

signals:
    void viewChanged(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QList<AppRoute> &routes();
    const AppRoute *findRoute(const QString &key);
    BasePage *_onGenerateRoute(const QString &name);
    void showPage(BasePage *page);
    void updateLayout();
    void buildChrome();
    void _showExitDialog();

    BootstrapData m_data;
    QString _currentRoute = QStringLiteral("home");
    QList<AppRoute> _routes;
    bool m_routesBuilt = false;
    std::function<QList<AppRoute>()> m_routeSource;
    QHBoxLayout *m_layout;
    Sidebar *m_sidebar = nullptr;
    QWidget *m_content;
    SidebarDrawer *m_drawer = nullptr;
    BasePage *m_page = nullptr;
    bool m_wide = true;
    QPointer<QWidget> m_exitDialog;
    std::function<void()> m_exit;
    std::shared_ptr<Launcher> m_launcher;
};
