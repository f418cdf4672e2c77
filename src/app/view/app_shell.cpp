/*
 * Hosts one view at a time beside the navigation chrome and switches views by route key. Routes
 * come from a table built on first use, either the list passed in or appRoutes. _handleViewChange
 * updates the sidebar, the drawer and the shown page together, and _onGenerateRoute builds a fresh
 * BasePage from the route's factory. Every resize flips between sidebar and drawer at
 * kWideBreakpoint. Back requests close the drawer, go home, or ask to exit.
 */
#include "app_shell.h"

#include "app/platform/desktop_launcher.h"
#include "app_routes.h"
#include "base_page.h"
#include "exit_dialog.h"
#include "shared/widgets/icon_button.h"
#include "sidebar/sidebar.h"
#include "sidebar/sidebar_drawer.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QShortcut>
#include <QVBoxLayout>

AppShell::AppShell(const BootstrapData &data, QWidget *parent) : AppShell(data, {}, parent) {}

AppShell::AppShell(const BootstrapData &data, QList<AppRoute> routes, QWidget *parent)
    : QWidget(parent), m_data(data), m_layout(new QHBoxLayout(this)), m_content(new QWidget(this)),
      m_exit([] { QCoreApplication::exit(0); }), m_launcher(std::make_shared<DesktopLauncher>())
{
    setObjectName(QStringLiteral("appShell"));
    // An empty list selects the default table, so an explicitly empty route list cannot be given.
    if (!routes.isEmpty())
        m_routeSource = [routes] { return routes; };
    else
        m_routeSource = &appRoutes;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_content, 1);
    buildChrome();

    // Back: Alt+Left (and the keyboard's Back key); the mouse's back button is caught below.
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, &AppShell::handleBackRequest);
    auto *backKey = new QShortcut(QKeySequence(Qt::Key_Back), this);
    connect(backKey, &QShortcut::activated, this, &AppShell::handleBackRequest);
    // Installed on the whole application because a mouse press goes to the child widget under the
    // cursor, not to the shell; removed again in the destructor.
    qApp->installEventFilter(this);

    showPage(_onGenerateRoute(_currentRoute));
    updateLayout();
}

AppShell::~AppShell()
{
    qApp->removeEventFilter(this);
}

const QList<AppRoute> &AppShell::routes()
{
    // Built once and cached; findRoute hands out pointers into this list, which stay valid because
    // it is never rebuilt.
    if (!m_routesBuilt) {
        _routes = m_routeSource();
        m_routesBuilt = true;
    }
    return _routes;
}

const AppRoute *AppShell::findRoute(const QString &key)
{
    for (const AppRoute &route : routes()) {
        if (route.key == key)
            return &route;
    }
    return nullptr;
}

BasePage *AppShell::_onGenerateRoute(const QString &name)
{
    // An empty or unknown name falls back to the current route: with "home" current, "nope" builds
    // the home view. If even that is missing, a page with an empty title and an empty body is
    // returned.
    const AppRoute *route = findRoute(name.isEmpty() ? _currentRoute : name);
    if (!route)
        route = findRoute(_currentRoute);
    if (!route)
        return new BasePage(QString(), nullptr);
    ShellView view = route->build(ViewContext{m_data, *m_launcher});
    auto *page = new BasePage(view.title, view.body, view.actions);
    page->setProperty("route", route->key);
    return page;
}

void AppShell::showPage(BasePage *page)
{
    // The old view goes away: views are not kept alive between visits.
    if (m_page) {
        m_content->layout()->removeWidget(m_page);
        m_page->hide();
        // deleteLater defers destruction to the event loop, so code still running in the old page
        // is not cut off.
        m_page->deleteLater();
    }
    m_page = page;
    page->setParent(m_content);
    // A new page comes after the last updateLayout, so it takes the current width mode here.
    page->setHasDrawer(!m_wide);
    connect(page, &BasePage::menuRequested, m_drawer, &SidebarDrawer::open);
    m_content->layout()->addWidget(page);
    page->show();
}

void AppShell::_handleViewChange(const QString &key)
{
    // Unknown keys and the current key are ignored: no rebuild and no viewChanged.
    if (!findRoute(key) || key == _currentRoute)
        return;
    _currentRoute = key;
    m_sidebar->setCurrentRoute(key);
    m_drawer->setCurrentRoute(key);
    showPage(_onGenerateRoute(key));
    emit viewChanged(key);
}

void AppShell::buildChrome()
{
    // The sidebar and drawer pick their colours and texts when built, so a new look builds new ones.
    delete m_sidebar;
    delete m_drawer;
    m_sidebar = new Sidebar(_currentRoute, m_data.connectivityController.get(), this);
    m_drawer = new SidebarDrawer(_currentRoute, m_data.connectivityController.get(), this);
    // Index 0 puts the sidebar left of the content; a rebuilt sidebar takes the deleted one's
    // place.
    m_layout->insertWidget(0, m_sidebar);
    connect(m_sidebar, &Sidebar::itemSelected, this, &AppShell::_handleViewChange);
    connect(m_drawer, &SidebarDrawer::itemSelected, this, &AppShell::_handleViewChange);
}

void AppShell::refresh()
{
    buildChrome();
    showPage(_onGenerateRoute(_currentRoute));
    updateLayout();
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void AppShell::updateLayout()
{
    // At 899 px the layout is narrow with a drawer; at 900 px it is wide with the sidebar.
    const bool wide = width() >= kWideBreakpoint;
    m_wide = wide;
    m_sidebar->setVisible(wide);
    if (wide)
        m_drawer->close();
    if (m_page)
        m_page->setHasDrawer(!wide);
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    // The mouse's back button anywhere in this window is a back request.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // Presses in other top-level windows, or while the shell is hidden, pass through
        // untouched.
        if (mouse->button() == Qt::BackButton && widget && widget->window() == window() && isVisible()) {
            handleBackRequest();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppShell::handleBackRequest()
{
    // While the exit dialog object exists, further back requests do nothing, so only one dialog
    // opens.
    if (m_exitDialog)
        return;
    if (m_drawer->isOpen()) {
        m_drawer->close();
        return;
    }
    if (_currentRoute == QLatin1String("home"))
        _showExitDialog();
    else
        _handleViewChange(QStringLiteral("home"));
}

void AppShell::_showExitDialog()
{
    // The dialog answers later; the QPointer keeps the callback from touching a shell destroyed in
    // the meantime.
    QPointer<AppShell> self(this);
    m_exitDialog = showExitDialog(this, [self](bool leave) {
        if (leave && self && self->m_exit)
            self->m_exit();
    });
}

void AppShell::setLauncher(std::shared_ptr<Launcher> launcher)
{
    // A null launcher restores the desktop one, so launcher() always has an object to return.
    m_launcher = launcher ? std::move(launcher) : std::make_shared<DesktopLauncher>();
}
