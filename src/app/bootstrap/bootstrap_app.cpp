/*
 * Runs start-up and swaps the root screen. start() shows the splash, raises a generation counter
 * and keeps the watch coroutine alive in _bootstrapFuture. watch awaits the loader's task and, if
 * the widget still exists and no newer start has begun, shows the error page or an AppWidget built
 * from the data. Every screen change goes through showScreen, which also records the state and
 * emits stateChanged.
 */
#include "bootstrap_app.h"

#include "app/app_theme.h"
#include "app/app_widget.h"
#include "core/bootstrap/load_bootstrap_data.h"
#include "core/utils/failure_text.h"
#include "modules/splash/bootstrap_error_page.h"
#include "modules/splash/splash_page.h"
#include "shared/styles/theme.h"

#include <QDebug>
#include <QStackedLayout>
#include <exception>

BootstrapApp::BootstrapApp(Loader loader, QWidget *parent)
    : QWidget(parent), m_loader(loader ? std::move(loader) : Loader([] { return loadBootstrapData(); })),
      m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("bootstrapApp"));
    start();
}

AppWidget *BootstrapApp::appWidget() const
{
    return qobject_cast<AppWidget *>(m_screen.data());
}

void BootstrapApp::_retry()
{
    start();
}

void BootstrapApp::start()
{
    // The splash is always light, whatever the system prefers.
    Theme::apply(AppTheme::startupScheme(Brightness::Light));
    showScreen(new SplashPage(this), State::Loading);
    // Each attempt gets a new number, so a retry makes the results of every earlier attempt
    // ignored by watch.
    const int generation = ++m_generation;
    _bootstrapFuture.emplace(watch(m_loader(), generation));
}

QCoro::Task<> BootstrapApp::watch(QCoro::Task<BootstrapData> attempt, int generation)
{
    QPointer<BootstrapApp> self(this);
    std::optional<BootstrapData> data;
    std::exception_ptr failure;
    try {
        // Any exception is kept rather than thrown on, so a failing loader ends on the error page.
        data = co_await std::move(attempt);
    } catch (...) {
        failure = std::current_exception();
    }
    // A window closed meanwhile, or a newer attempt, makes this result moot.
    if (!self || generation != m_generation)
        co_return;
    if (failure) {
        const QString text = failureText(failure);
        qDebug() << "Bootstrap Error: " << text;
        // The error screen follows the system's light / dark preference.
        Theme::apply(AppTheme::startupScheme(Theme::systemBrightness()));
        showScreen(new BootstrapErrorPage(
                       text, [this] { _retry(); }, this),
                   State::Failed);
        co_return;
    }
    showScreen(new AppWidget(std::move(*data), this), State::Ready);
}

void BootstrapApp::showScreen(QWidget *screen, State state)
{
    // The new screen is shown before the old one leaves the stack, and the old one is deleted
    // later because this call can come from the error page's own retry callback.
    QWidget *old = m_screen;
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    m_screen = screen;
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    m_state = state;
    emit stateChanged(state);
}
