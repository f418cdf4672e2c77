#pragma once

#include "core/bootstrap/bootstrap_data.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppWidget;
class QStackedLayout;

// The root screen: the splash while start-up runs, the error screen when it failed (its retry
// runs start-up again), and the application frame once the controllers exist.
class BootstrapApp : public QWidget
{
    Q_OBJECT
public:
    enum class State { Loading, Failed, Ready };
    using Loader = std::function<QCoro::Task<BootstrapData>()>;

    // Without a loader, the real start-up sequence runs.
    explicit BootstrapApp(Loader loader = {}, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QWidget *currentScreen() const { return m_screen; }
    AppWidget *appWidget() const;
    void _retry();

signals:
    void stateChanged(BootstrapApp::State state);

private:
    QCoro::Task<> watch(QCoro::Task<BootstrapData> attempt, int generation);
    void start();
    void showScreen(QWidget *screen, State state);

    Loader m_loader;
    std::optional<QCoro::Task<>> _bootstrapFuture;
    int m_generation = 0;
    State m_state = State::Loading;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_screen;
};
